// double_check.exe DLL MODE [ARG...]
// Drives a VM library double the way the launcher does, so that the double
// can be checked on its own (check_double.sh compares the log it writes).
//   launch ARG...  create the VM with two options, find com.example.App, call
//                  main with the ARGs, detach and destroy; each failure is
//                  handled as the launcher handles it. Exit 0 when main was
//                  called and the thread detached, else 1.
//   launch-c ARG...  the same, calling NewObject and CallStaticVoidMethod
//                  through their variadic slots, as C code does, where the
//                  C++ wrappers use the V slots.
//   stray          create the VM and call GetVersion, which no launcher needs.
//   init           call JNI_GetDefaultJavaVMInitArgs.
//   exports        print which of the two exports exist; exit 0.
// Load failures print the error code and exit 2.
#include <jni.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

typedef jint(JNICALL* CreateFunction)(JavaVM**, void**, void*);
typedef jint(JNICALL* DefaultsFunction)(void*);

static bool variadicSlots = false;

static jstring newString(JNIEnv* env, const char* text) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return 0;
    jmethodID constructor = env->GetMethodID(stringClass, "<init>", "([B)V");
    if (!constructor) return 0;
    jsize length = static_cast<jsize>(strlen(text));
    jbyteArray bytes = env->NewByteArray(length);
    if (!bytes) return 0;
    env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text));
    jstring result = 0;
    if (!env->ExceptionOccurred()) {
        result = static_cast<jstring>(variadicSlots ? env->functions->NewObject(env, stringClass, constructor, bytes)
                                                    : env->NewObject(stringClass, constructor, bytes));
    }
    env->DeleteLocalRef(bytes);
    return result;
}

static bool callMain(JavaVM* vm, JNIEnv* env, int count, char** arguments) {
    jstring className = newString(env, "com.example.App");
    if (!className) return false;
    const char* name = env->GetStringUTFChars(className, 0);
    if (!name) {
        env->ExceptionDescribe();
        return false;
    }
    jclass mainClass = env->FindClass(name);
    env->ReleaseStringUTFChars(className, name);
    if (!mainClass) {
        env->ExceptionDescribe();
        return false;
    }
    jmethodID main = env->GetStaticMethodID(mainClass, "main", "([Ljava/lang/String;)V");
    if (!main) {
        if (env->ExceptionOccurred()) env->ExceptionDescribe();
        return false;
    }
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = stringClass ? env->NewObjectArray(count, stringClass, 0) : 0;
    if (!array) {
        env->ExceptionDescribe();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        jstring element = newString(env, arguments[i]);
        if (!element) {
            env->ExceptionDescribe();
            return false;
        }
        env->SetObjectArrayElement(array, i, element);
        env->DeleteLocalRef(element);
    }
    if (variadicSlots) {
        env->functions->CallStaticVoidMethod(env, mainClass, main, array);
    } else {
        env->CallStaticVoidMethod(mainClass, main, array);
    }
    if (env->ExceptionOccurred()) env->ExceptionDescribe();
    return vm->DetachCurrentThread() == JNI_OK;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: double_check DLL launch|launch-c|stray|init|exports [ARG...]\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    if (!library) {
        printf("load failed %lu\n", GetLastError());
        return 2;
    }
    CreateFunction create = reinterpret_cast<CreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "JNI_CreateJavaVM")));
    DefaultsFunction defaults = reinterpret_cast<DefaultsFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "JNI_GetDefaultJavaVMInitArgs")));
    const char* mode = argv[2];
    if (strcmp(mode, "exports") == 0) {
        printf("create=%d defaults=%d\n", create != 0, defaults != 0);
        return 0;
    }
    if (!create || !defaults) return 2;
    if (strcmp(mode, "init") == 0) {
        JavaVMInitArgs arguments = {};
        defaults(&arguments);
        return 0;
    }

    JavaVMOption options[2] = {{const_cast<char*>("-Xmx64m"), 0}, {const_cast<char*>("-Dx=a b"), 0}};
    JavaVMInitArgs arguments;
    arguments.version = JNI_VERSION_1_2;
    arguments.nOptions = 2;
    arguments.options = options;
    arguments.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = 0;
    void* env = 0;
    if (create(&vm, &env, &arguments) != JNI_OK) {
        // The double writes junk here when asked to; say whether it did.
        printf("create failed vm=%s env=%s\n", vm ? "set" : "null", env ? "set" : "null");
        return 1;
    }
    JNIEnv* jni = static_cast<JNIEnv*>(env);
    variadicSlots = strcmp(mode, "launch-c") == 0;
    if (strcmp(mode, "stray") == 0) {
        jni->GetVersion();
        return 0;
    }
    bool called = callMain(vm, jni, argc - 3, argv + 3);
    vm->DestroyJavaVM();
    return called ? 0 : 1;
}
