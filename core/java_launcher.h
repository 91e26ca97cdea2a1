// The launch record: one per process, from the start of the entry point to
// its end. prepare finds out what to start and with which Java runtime; run
// starts the Java VM and calls the Java program's main. Destroying the record
// removes the splash screen, ends the VM and releases the record's storage.
#pragma once

#include "error_report.h"
#include "text.h"
#include "version_number.h"

struct JavaVM_;
struct JNIEnv_;
struct JavaVMInitArgs;
class SplashScreen;

#if defined(_WIN32) && !defined(_WIN64)
#define TANDEM_JNICALL __stdcall
#else
#define TANDEM_JNICALL
#endif

typedef int (TANDEM_JNICALL* CreateJavaVMFunction)(JavaVM_** vm, void** env, void* args);
typedef int (TANDEM_JNICALL* GetDefaultJavaVMInitArgsFunction)(void* args);

// Address of the Java runtime download page, offered when no runtime is found.
#define TANDEM_DOWNLOAD_PAGE "https://adoptium.net/"
extern const char javaDownloadPage[];

struct JavaLauncher {
    // The running program's full path, read once on first use.
    String programPath;
    String vmLibraryPath;
    JavaVM_* javaVM;
    JNIEnv_* jniEnv;
    String mainClass;
    VersionNumber minimumVersion;
    VersionNumber maximumVersion;
    // The same bounds in today's numbering (1.8 read as 8), for the runtimes
    // that today's installers register.
    VersionNumber currentMinimum;
    VersionNumber currentMaximum;
    StringList programArguments;
    SplashScreen* splashScreen;
    WindowHandle splashWindow;
    StringList vmOptions;
    CreateJavaVMFunction createJavaVM;
    GetDefaultJavaVMInitArgsFunction getDefaultJavaVMInitArgs;

    JavaLauncher();
    // Fields are declared so that they are released in the required order:
    // vmOptions, programArguments, mainClass, vmLibraryPath.
    ~JavaLauncher();
    JavaLauncher(const JavaLauncher&) = delete;
    JavaLauncher& operator=(const JavaLauncher&) = delete;

    // True when the launch can go ahead; false once the failure has been told.
    bool prepare();
    // 0 when main was called and the thread detached from the VM, else -1.
    int run();
};

// Fills programArguments from the process command line, program name removed.
bool collectProgramArguments(JavaLauncher& launcher);

// Reads programPath unless it is known. False when the path cannot be had
// (reported).
bool loadProgramPath(JavaLauncher& launcher);
