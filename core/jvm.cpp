#include "jvm.h"

#include <jni.h>
#include <stdlib.h>

#include "java_launcher.h"
#include "platform.h"

bool createVm(JavaLauncher& launcher) {
    const StringList& options = launcher.vmOptions;
    int count = options.count();
    JavaVMOption* records = static_cast<JavaVMOption*>(malloc(sizeof(JavaVMOption) * (count > 0 ? count : 1)));
    if (!records) {
        reportOutOfMemory(launcher.splashWindow);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        records[i].optionString = const_cast<char*>(options.at(i));
        records[i].extraInfo = 0;
    }
    JavaVMInitArgs arguments;
    arguments.version = JNI_VERSION_1_2;
    arguments.nOptions = count;
    arguments.options = records;
    arguments.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = 0;
    void* env = 0;
    jint result = launcher.createJavaVM(&vm, &env, &arguments);
    free(records);
    if (result != JNI_OK) {
        // A VM that failed to start is never handed to destroyVm.
        launcher.javaVM = 0;
        launcher.jniEnv = 0;
        notifyError(launcher.splashWindow, "JNI exception: %s.\n", "failed to create the Java VM");
        return false;
    }
    launcher.javaVM = vm;
    launcher.jniEnv = static_cast<JNIEnv*>(env);
    return true;
}

jstring newJavaString(JavaLauncher& launcher, const char* text, int length) {
    // The launcher decodes the text with the system's ANSI code page itself:
    // new String(byte[]) would use the VM's default charset, which is UTF-8
    // on Java 18 and later whatever the system's code page.
    jchar* units = static_cast<jchar*>(malloc(sizeof(jchar) * static_cast<size_t>(length > 0 ? length : 1)));
    if (!units) return 0;
    jstring result = launcher.jniEnv->NewString(units, ansiToUtf16(text, length, units));
    free(units);
    return result;
}

jobjectArray newStringArray(JavaLauncher& launcher, const StringList& list) {
    JNIEnv* env = launcher.jniEnv;
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return 0;
    jobjectArray array = env->NewObjectArray(list.count(), stringClass, 0);
    if (!array) return 0;
    for (int i = 0; i < list.count(); ++i) {
        jstring element = newJavaString(launcher, list.at(i), list.lengthAt(i));
        if (!element) return 0;
        env->SetObjectArrayElement(array, i, element);
        env->DeleteLocalRef(element);
    }
    return array;
}

bool invokeMain(JavaLauncher& launcher) {
    JNIEnv* env = launcher.jniEnv;
    WindowHandle owner = launcher.splashWindow;
    jstring className = newJavaString(launcher, launcher.mainClass.text(), launcher.mainClass.length());
    if (!className) {
        notifyError(owner, "Failed to load Main Class: %s.\n", launcher.mainClass.text());
        return false;
    }
    // FindClass takes modified UTF-8, which the VM derives from the decoded name.
    const char* utfName = env->GetStringUTFChars(className, 0);
    if (!utfName) {
        env->ExceptionDescribe();
        return false;
    }
    jclass mainClass = env->FindClass(utfName);
    env->ReleaseStringUTFChars(className, utfName);
    if (!mainClass) {
        env->ExceptionDescribe();
        // The name as written, in the code page of every other message: the
        // modified UTF-8 that FindClass takes would show as other characters.
        notifyError(owner, "Could not find the main class %s.\n", launcher.mainClass.text());
        return false;
    }
    jmethodID mainMethod = env->GetStaticMethodID(mainClass, "main", "([Ljava/lang/String;)V");
    if (!mainMethod) {
        // A VM leaves NoSuchMethodError pending here. Its description alone
        // would leave the windowed program, which has no error output to
        // show it on, without a word to the user.
        if (env->ExceptionOccurred()) env->ExceptionDescribe();
        notifyError(owner, "No main method found in specified class.\n");
        return false;
    }
    jobjectArray arguments = newStringArray(launcher, launcher.programArguments);
    if (!arguments) {
        env->ExceptionDescribe();
        return false;
    }
    env->CallStaticVoidMethod(mainClass, mainMethod, arguments);
    if (env->ExceptionOccurred()) env->ExceptionDescribe();
    return launcher.javaVM->DetachCurrentThread() == JNI_OK;
}

void destroyVm(JavaLauncher& launcher) {
    if (launcher.javaVM) launcher.javaVM->DestroyJavaVM();
}
