#include "jvm.h"

#include <jni.h>
#include <stdlib.h>
#include <string.h>

#include "format.h"
#include "java_launcher.h"
#include "platform.h"
#include "program.h"
#include "settings.h"
#include "trace.h"
#include "vm_output.h"

namespace {

// The VM calls its hooks from any of its threads, with nothing of the launch
// but what is kept here.
struct HookState {
    WindowHandle owner;
    // JNI_CreateJavaVM has returned: an end from now on is the program's.
    bool created;
    // Where the crash report may be named.
    const StringList* vmOptions;
    // What a start that trains for fast start does as the VM ends.
    FastStartAssembly* assembly;
};


HookState hooks;

// Keeps what the VM says, but the line of a start that records for fast
// start, which nobody is shown.
void takeVmText(const char* text, int length) {
    if (!(hooks.assembly->records && isRecordingLine(text))) keepVmText(text, length);
}

// A box with the heading, then the crash report's name and summary where
// there is one, then what the VM said.
void tellVmFailure(const char* heading, const char* report = "") {
    String message;
    if (message.assign(heading) &&
        (!*report || (message.append("Its crash report: ") && message.append(report) && message.append('\n') &&
                      appendCrashSummary(report, message))) &&
        appendVmText(message)) {
        showError(hooks.owner, message.text());
    }
}

const char creationFailure[] = "JNI exception: failed to create the Java VM.\n";

// The VM's own messages. The console program does not take them: they reach
// its standard error as they always did.
jint JNICALL vmPrints(FILE*, const char* format, va_list arguments) {
    // Most messages fit here; a longer one is formatted again, whole, in
    // as much room as it needs.
    char small[2048];
    String large;
    char* text = small;
    int size = sizeof small;
    for (;;) {
        va_list copy;
        va_copy(copy, arguments);
        int length = formatCMessage(text, size, format, copy);
        va_end(copy);
        if (length < size) {
            takeVmText(text, length);
            return length;
        }
        // Twice the room when the formatter does not say what it needs.
        size = length > size ? length + 1 : 2 * size;
        if (size > (1 << 24) || !large.reserve(size)) {
            takeVmText(text, size = static_cast<int>(strlen(text)));
            return size;
        }
        text = large.data();
    }
}

// The VM ends the process: System.exit, or a start that it gives up. The
// process ends as the VM ends it once the hook returns.
void JNICALL vmExits(jint code) {
    traceNumber("the VM ends the process with exit code", code);
    if (hooks.created) startFastStartAssembly(*hooks.assembly);
    // An end with 0 while the VM starts is no failure: a Java agent's
    // premain may end the program so.
    if (!vmOutputReachesUser() && !hooks.created && code != 0) tellVmFailure(creationFailure);
    finishErrorLog();
}

// The VM aborts: a start that fails as a heap that cannot be reserved does,
// or a fatal error, whose report the VM's last words name.
void JNICALL vmAborts() {
    trace("the VM aborts");
    if (!vmOutputReachesUser()) {
        // HotSpot names its crash report on its standard output, not through
        // the hook: the box names it, whether the VM crashed while it
        // started or later.
        String report;
        if (findCrashReport(*hooks.vmOptions, report)) trace("crash report", report.text());
        tellVmFailure(hooks.created ? "The Java VM ended with a fatal error.\n" : creationFailure, report.text());
    }
    finishErrorLog();
}

// Tells the windowed program's user of a failure that Java has only
// described on an error output that nobody sees.
void tellDescribedFailure(WindowHandle owner, const char* format, const char* text) {
    String message;
    if (!vmOutputReachesUser() && formatMessage(message, format, text, 0)) showError(owner, message.text());
}

// The text of object.toString(), in the code page of every other message.
bool appendObjectText(JNIEnv* env, jobject object, jmethodID toString, String& text) {
    jstring string = static_cast<jstring>(env->CallObjectMethod(object, toString));
    if (env->ExceptionCheck() || !string) return false;
    jsize length = env->GetStringLength(string);
    const jchar* units = env->GetStringChars(string, 0);
    if (!units) return false;
    String part;
    bool whole = utf16ToAnsi(units, length, part) && text.append(part.text(), part.length());
    env->ReleaseStringChars(string, units);
    env->DeleteLocalRef(string);
    return whole;
}

// The throwable's toString() and, with frames, the first lines of its stack
// trace. A call that fails (or throws) ends the text where it is.
void describeThrowable(JNIEnv* env, jthrowable thrown, int frames, String& text) {
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString = objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : 0;
    if (!toString || !appendObjectText(env, thrown, toString, text) || frames == 0) return;
    jclass throwableClass = env->FindClass("java/lang/Throwable");
    jmethodID getStackTrace =
        throwableClass ? env->GetMethodID(throwableClass, "getStackTrace", "()[Ljava/lang/StackTraceElement;") : 0;
    jobjectArray trace = getStackTrace ? static_cast<jobjectArray>(env->CallObjectMethod(thrown, getStackTrace)) : 0;
    if (env->ExceptionCheck() || !trace) return;
    jsize count = env->GetArrayLength(trace);
    for (jsize i = 0; i < count && i < frames; ++i) {
        jobject frame = env->GetObjectArrayElement(trace, i);
        if (!frame || !text.append("\n    at ") || !appendObjectText(env, frame, toString, text)) return;
        env->DeleteLocalRef(frame);
    }
    if (count > frames) text.append("\n    ...");
}

// main ended with an exception. Java's own launcher leaves it pending when the
// thread detaches, and the VM then hands it to the thread's uncaught-exception
// handler: the application's own (a crash reporter, a logger), else the
// default, which prints it. So does this one; before that, the windowed
// program shows it, since nobody sees what the handler prints.
void reportMainException(JNIEnv* env, jthrowable thrown, WindowHandle owner) {
    bool box = !vmOutputReachesUser();
    if (!box && !tracing()) return;
    env->ExceptionClear();
    String described, message;
    describeThrowable(env, thrown, box ? 10 : 0, described);
    env->ExceptionClear();
    trace("main ended with", described.text());
    if (box && message.assign("Exception in main: ") && message.append(described.text()) && message.append('\n')) {
        showError(owner, message.text());
    }
    env->Throw(thrown);
}

}  // namespace

namespace {

// Whether the VM maps a class-data archive or AOT cache: its
// java.vm.info names "sharing" then.
bool vmShares(JNIEnv* env) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID getProperty =
        system ? env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;") : 0;
    jstring name = getProperty ? env->NewStringUTF("java.vm.info") : 0;
    jstring value = name ? static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, name)) : 0;
    const char* text = value && !env->ExceptionCheck() ? env->GetStringUTFChars(value, 0) : 0;
    env->ExceptionClear();
    bool shares = false;
    for (const char* p = text; p && *p && !shares; ++p) shares = textAfter(p, "sharing") != 0;
    if (text) env->ReleaseStringUTFChars(value, text);
    env->DeleteLocalRef(value);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(system);
    // A VM that cannot tell is taken at its word.
    return shares || !text;
}

}  // namespace

bool createVm(JavaLauncher& launcher) {
    const StringList& options = launcher.vmOptions;
    // The VM's hooks: the console program leaves the VM's messages where
    // they always went.
    struct Hook {
        const char* name;
        void* function;
    };
    static const Hook allHooks[] = {
        {"vfprintf", reinterpret_cast<void*>(vmPrints)},
        {"exit", reinterpret_cast<void*>(vmExits)},
        {"abort", reinterpret_cast<void*>(vmAborts)},
    };
    // The VM lists its hooks among its input arguments
    // (RuntimeMXBean.getInputArguments), where an application that starts
    // itself again would find them: the console program, whose user sees
    // what the VM says, gives them only to trace how the VM ends.
    const Hook* hooksGiven = allHooks + (vmOutputReachesUser() ? 1 : 0);
    int hookCount = vmOutputReachesUser() && !tracing() ? 0 : static_cast<int>(allHooks + 3 - hooksGiven);
    int count = options.count() + hookCount;
    JavaVMOption* records = static_cast<JavaVMOption*>(malloc(sizeof(JavaVMOption) * (count > 0 ? count : 1)));
    if (!records) {
        reportOutOfMemory(launcher.splashWindow);
        return false;
    }
    // The hooks come first: the VM takes its options in order, and tells
    // what is wrong with one as it reads it, through the vfprintf hook only
    // when that came before.
    for (int i = 0; i < hookCount; ++i) {
        records[i].optionString = const_cast<char*>(hooksGiven[i].name);
        records[i].extraInfo = hooksGiven[i].function;
    }
    for (int i = 0; i < options.count(); ++i) {
        trace("VM option", options.at(i));
        records[hookCount + i].optionString = const_cast<char*>(options.at(i));
        records[hookCount + i].extraInfo = 0;
    }
    JavaVMInitArgs arguments;
    arguments.version = JNI_VERSION_1_2;
    arguments.nOptions = count;
    arguments.options = records;
    arguments.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = 0;
    void* env = 0;
    hooks.owner = launcher.splashWindow;
    hooks.vmOptions = &launcher.vmOptions;
    hooks.assembly = &launcher.fastStartAssembly;
    int started = millisecondsSinceStart();
    jint result = launcher.createJavaVM(&vm, &env, &arguments);
    hooks.created = true;
    free(records);
    if (result != JNI_OK) {
        traceNumber("the VM was not created, JNI result", result);
        // A VM that failed to start is never handed to destroyVm.
        launcher.javaVM = 0;
        launcher.jniEnv = 0;
        if (vmOutputReachesUser()) {
            notifyError(launcher.splashWindow, "JNI exception: %s.\n", "failed to create the Java VM");
        } else {
            tellVmFailure(creationFailure);
        }
        return false;
    }
    traceNumber("the VM was created, in ms", millisecondsSinceStart() - started);
    vmStarted();
    launcher.javaVM = vm;
    launcher.jniEnv = static_cast<JNIEnv*>(env);
    FastStartAssembly& assembly = launcher.fastStartAssembly;
    fastStartVmCreated(assembly, assembly.given.empty() || vmShares(launcher.jniEnv));
    return true;
}

jstring newJavaString(JNIEnv* env, const char* text, int length) {
    // The launcher decodes the text with the system's ANSI code page itself:
    // new String(byte[]) would use the VM's default charset, which is UTF-8
    // on Java 18 and later whatever the system's code page.
    jchar* units = static_cast<jchar*>(malloc(sizeof(jchar) * static_cast<size_t>(length > 0 ? length : 1)));
    if (!units) return 0;
    jstring result = env->NewString(units, ansiToUtf16(text, length, units));
    free(units);
    return result;
}

jobjectArray newStringArray(JNIEnv* env, const StringList& list) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return 0;
    jobjectArray array = env->NewObjectArray(list.count(), stringClass, 0);
    if (!array) return 0;
    for (int i = 0; i < list.count(); ++i) {
        jstring element = env->NewString(reinterpret_cast<const jchar*>(list.at(i)), list.lengthAt(i) / 2);
        if (!element) return 0;
        env->SetObjectArrayElement(array, i, element);
        env->DeleteLocalRef(element);
    }
    return array;
}

namespace {

// Appends a line for each class path entry that is not there, the first
// with a heading. A '%' in an entry is written twice: the text is a format.
bool appendMissingEntries(const StringList& vmOptions, String& message) {
    const char* list = 0;
    for (int i = 0; i < vmOptions.count(); ++i) {
        const char* value = textAfter(vmOptions.at(i), classPathOption);
        if (value) list = value;
    }
    String entry;
    bool first = true;
    for (const char* cursor = list; cursor;) {
        if (!nextEntry(cursor, pathListSeparator, entry)) return false;
        if (entry.empty() || fileExists(entry.text())) continue;
        if (first && !message.append("These class path entries are not there:\n")) return false;
        first = false;
        for (const char* p = entry.text(); *p; ++p) {
            if ((*p == '%' && !message.append('%')) || !message.append(*p)) return false;
        }
        if (!message.append('\n')) return false;
    }
    return true;
}

// Finds the main class and its main(String[]) and calls it. True when main
// was called.
bool callMain(JavaLauncher& launcher) {
    JNIEnv* env = launcher.jniEnv;
    WindowHandle owner = launcher.splashWindow;
    trace("main class", launcher.mainClass.text());
    jstring className = newJavaString(env, launcher.mainClass.text(), launcher.mainClass.length());
    if (!className) {
        notifyError(owner, "Failed to load Main Class: %s.\n", launcher.mainClass.text());
        return false;
    }
    // FindClass takes modified UTF-8, which the VM derives from the decoded name.
    const char* utfName = env->GetStringUTFChars(className, 0);
    if (!utfName) {
        env->ExceptionDescribe();
        tellDescribedFailure(owner, "Failed to load Main Class: %s.\n", launcher.mainClass.text());
        return false;
    }
    jclass mainClass = env->FindClass(utfName);
    env->ReleaseStringUTFChars(className, utfName);
    if (!mainClass) {
        env->ExceptionDescribe();
        // The name as written, in the code page of every other message: the
        // modified UTF-8 that FindClass takes would show as other characters.
        // The class path entries that are not there come after it: a jar
        // left out of the installation is the usual cause.
        String message;
        if (!message.assign("Could not find the main class %s.\n") ||
            !appendMissingEntries(launcher.vmOptions, message)) {
            message.clear();
        }
        notifyError(owner, message.empty() ? "Could not find the main class %s.\n" : message.text(),
                    launcher.mainClass.text());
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
    jobjectArray arguments = newStringArray(env, launcher.programArguments);
    if (!arguments) {
        env->ExceptionDescribe();
        tellDescribedFailure(owner, "Failed to pass the arguments to main.\n", "");
        return false;
    }
    trace("main starts");
    env->CallStaticVoidMethod(mainClass, mainMethod, arguments);
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown) {
        reportMainException(env, thrown, owner);
    } else {
        trace("main returned");
    }
    return true;
}

}  // namespace

bool invokeMain(JavaLauncher& launcher) {
    bool called = callMain(launcher);
    // The thread leaves the VM however main went: it ends now, and ending
    // the VM would wait for ever for a thread that is still attached.
    return launcher.javaVM->DetachCurrentThread() == JNI_OK && called;
}

namespace {

// text, in the code page, as the modified UTF-8 that FindClass and
// GetStaticMethodID take. False with an exception pending, or none when
// memory ran out.
bool toModifiedUtf8(JNIEnv* env, const char* text, int length, String& out) {
    jstring string = newJavaString(env, text, length);
    const char* bytes = string ? env->GetStringUTFChars(string, 0) : 0;
    if (!bytes) return false;
    bool copied = out.assign(bytes);
    env->ReleaseStringUTFChars(string, bytes);
    env->DeleteLocalRef(string);
    return copied;
}

// Finds the method that method names and calls it with arguments; the
// calling thread is attached. False when it was not found.
bool callNamedMethod(JNIEnv* env, const char* method, const StringList& arguments) {
    const char* dot = 0;
    for (const char* p = method; *p; p = nextChar(p)) {
        if (*p == '.') dot = p;
    }
    String className, methodName;
    if (!dot || !toModifiedUtf8(env, method, static_cast<int>(dot - method), className) ||
        !toModifiedUtf8(env, dot + 1, static_cast<int>(strlen(dot + 1)), methodName)) {
        env->ExceptionClear();
        trace("Single Instance Method names no class and method", method);
        return false;
    }
    // Modified UTF-8 holds a '.' only as itself.
    for (char* p = className.data(); *p; ++p) {
        if (*p == '.') *p = '/';
    }
    // On a thread that the launcher attached, FindClass looks with the
    // system class loader, which loads the application's classes.
    jclass type = env->FindClass(className.text());
    jmethodID id = type ? env->GetStaticMethodID(type, methodName.text(), "([Ljava/lang/String;)V") : 0;
    if (!id) {
        env->ExceptionClear();
        trace("Single Instance Method not found", method);
        return false;
    }
    jobjectArray array = newStringArray(env, arguments);
    if (!array) {
        env->ExceptionDescribe();
        trace("Single Instance Method: the arguments could not be made");
        return true;
    }
    trace("Single Instance Method called", method);
    env->CallStaticVoidMethod(type, id, array);
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) {
        trace("Single Instance Method returned");
        return true;
    }
    if (tracing()) {
        String described;
        env->ExceptionClear();
        describeThrowable(env, thrown, 0, described);
        env->ExceptionClear();
        trace("Single Instance Method ended with", described.text());
        env->Throw(thrown);
    }
    // On System.err, which the windowed program sends to its error log.
    env->ExceptionDescribe();
    return true;
}

}  // namespace

bool callLaterStartMethod(JavaVM_* vm, const char* method, const StringList& arguments) {
    JNIEnv* env = 0;
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), 0) != JNI_OK || !env) {
        trace("Single Instance Method: the thread cannot join the VM");
        return false;
    }
    bool found = callNamedMethod(env, method, arguments);
    vm->DetachCurrentThread();
    return found;
}

void destroyVm(JavaLauncher& launcher) {
    if (launcher.javaVM) launcher.javaVM->DestroyJavaVM();
    startFastStartAssembly(launcher.fastStartAssembly);
}
