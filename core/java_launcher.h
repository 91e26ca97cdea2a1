// The launch record: one per process, from the start of the entry point to
// its end. prepare finds out what to start and with which Java runtime; run
// starts the Java VM and calls the Java program's main. Destroying the record
// removes the splash screen, ends the VM and releases the record's storage.
//
// This record and its sequence are the one place that moves values between
// the steps of the launch; the steps themselves take and return plain values.
#pragma once

#include <stddef.h>

#include "error_report.h"
#include "fast_start.h"
#include "text.h"
#include "version_number.h"
#include "vm_library.h"

struct JavaVM_;
struct JNIEnv_;
class SplashScreen;

// Address of the Java runtime download page, offered when no runtime is found.
#define TANDEM_DOWNLOAD_PAGE "https://adoptium.net/"
extern const char javaDownloadPage[];

struct JavaLauncher {
    String vmLibraryPath;
    JavaVM_* javaVM;
    JNIEnv_* jniEnv;
    String mainClass;
    VersionNumber minimumVersion;
    VersionNumber maximumVersion;
    // In UTF-16: each entry's bytes are its units.
    StringList programArguments;
    SplashScreen* splashScreen;
    WindowHandle splashWindow;
    StringList vmOptions;
    // What a start that trains for fast start leaves for the VM's end.
    FastStartAssembly fastStartAssembly;
    CreateJavaVMFunction createJavaVM;
    GetDefaultJavaVMInitArgsFunction getDefaultJavaVMInitArgs;
    // Set by prepare when a running instance of the application took this
    // start over: nothing failed, and the program ends with 0.
    bool handedOver;

    JavaLauncher();
    // Fields are declared so that they are released in the required order:
    // vmOptions, programArguments, mainClass, vmLibraryPath.
    ~JavaLauncher();
    JavaLauncher(const JavaLauncher&) = delete;
    JavaLauncher& operator=(const JavaLauncher&) = delete;

    // True when the launch can go ahead; false once the failure has been
    // told, or when a running instance took the start over (handedOver).
    bool prepare();
    // 0 when main was called and the thread detached from the VM, else -1.
    int run();
};

// Fills arguments from the process command line, program name removed, each
// as its UTF-16 units. False only when memory runs out.
bool collectProgramArguments(StringList& arguments);

// The same for a command line in UTF-16, ended by a zero unit: another
// start's, which it handed over.
bool splitCommandLine(const unsigned short* commandLine, StringList& arguments);

// The stack in bytes that the last -Xss or -XX:ThreadStackSize= among the VM
// options asks for, read as HotSpot reads it (decimal or 0x hexadecimal,
// with k, m, g or t); 0 when none does, or when the launcher cannot read or
// hold its size (the VM then says what is wrong with it).
size_t requestedStackSize(const StringList& vmOptions);
