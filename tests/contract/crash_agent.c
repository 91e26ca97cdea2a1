/* A native agent that crashes the VM while it starts: HotSpot then writes a
 * crash report before JNI_CreateJavaVM could return. */
#include <jni.h>

JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM* vm, char* options, void* reserved) {
    (void)vm;
    (void)options;
    (void)reserved;
    *(volatile int*)0 = 0;
    return 0;
}
