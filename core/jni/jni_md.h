/* Machine-dependent JNI types and calling conventions for Windows, used with
   the jni.h of the installed JDK when building with MinGW. */
#ifndef TANDEM_JNI_MD_H
#define TANDEM_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

/* Windows keeps long at 32 bits on both 32- and 64-bit systems. */
typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
