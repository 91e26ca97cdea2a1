// Creating the Java VM, calling the main class and ending the VM, through JNI
// alone, so that the same code runs against any VM library.
#pragma once

struct JavaLauncher;
struct JNIEnv_;
class StringList;
class _jobject;
class _jstring;
class _jobjectArray;

// Creates the VM from vmOptions, in order, on the calling thread.
bool createVm(JavaLauncher& launcher);

// A Java string decoded by the VM from the bytes of text; null on failure.
_jstring* newJavaString(JavaLauncher& launcher, const char* text, int length);

// A String[] of the list's entries, each its UTF-16 units; null on failure.
_jobjectArray* newStringArray(JavaLauncher& launcher, const StringList& list);

// Finds the main class and its static main(String[]), calls it with the
// program's arguments, and detaches the thread however that went. True when
// main was called and the thread detached.
bool invokeMain(JavaLauncher& launcher);

// Ends the VM; returns once the Java program's other non-daemon threads end.
void destroyVm(JavaLauncher& launcher);
