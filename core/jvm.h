// Creating the Java VM, calling the main class and ending the VM, through JNI
// alone, so that the same code runs against any VM library.
#pragma once

struct JavaLauncher;
struct JNIEnv_;
struct JavaVM_;
class StringList;
class _jobject;
class _jstring;
class _jobjectArray;

// Creates the VM from vmOptions, in order, on the calling thread.
bool createVm(JavaLauncher& launcher);

// A Java string of text, which is in the code page; null on failure.
_jstring* newJavaString(JNIEnv_* env, const char* text, int length);

// A String[] of the list's entries, each its UTF-16 units; null on failure.
_jobjectArray* newStringArray(JNIEnv_* env, const StringList& list);

// Finds the main class and its static main(String[]), calls it with the
// program's arguments, and detaches the thread however that went. True when
// main was called and the thread detached.
bool invokeMain(JavaLauncher& launcher);

// Calls the public static void method(String[]) that method names, as
// "com.example.viewer.Main.openFiles", with arguments (each its UTF-16
// units), on the calling thread, which joins the VM as a daemon thread for
// the call and leaves it after. An exception that the method throws is
// described on the VM's error output and ends nothing. False, traced, when
// the thread cannot join the VM or the class or its method is not found.
bool callLaterStartMethod(JavaVM_* vm, const char* method, const StringList& arguments);

// Ends the VM; returns once the Java program's other non-daemon threads end.
void destroyVm(JavaLauncher& launcher);
