// Finding the Java runtime: a private one beside the program; else the
// newest runtime in the accepted range under the classic registration key;
// else the newest in range among the places where today's installers
// register, and last JAVA_HOME. Then its VM library.
//
// The search takes what it needs as a request and gives back what it found;
// it knows nothing of the launch around it.
#pragma once

#include "text.h"
#include "version_number.h"

// The classic registration key of Java runtimes, below HKEY_LOCAL_MACHINE.
extern const char registrationKey[];

// What the launch asks of a runtime.
struct RuntimeRequest {
    // The program's folder with its trailing backslash, where a private
    // runtime lies; empty when the program's path names no folder.
    String programFolder;
    // The accepted range as the settings write it, for the classic key,
    // whose runtimes are named in the old numbering (1.8.0_392).
    VersionNumber minimum;
    VersionNumber maximum;
    // The same range in today's numbering (1.8 read as 8), for the places
    // where today's installers register.
    VersionNumber currentMinimum;
    VersionNumber currentMaximum;
    // The machine type of the program: a process loads only a VM library of
    // its own machine.
    int machine;

    RuntimeRequest() : machine(0) {}
};

// Which step of the search gave the runtime.
enum RuntimeStep { noRuntime, privateRuntime, classicKeyRuntime, installedRuntime, javaHomeRuntime };

// What the search found.
struct FoundRuntime {
    // The runtime's folder with its trailing backslash; empty when none was
    // found.
    String home;
    // Its VM library; empty when the runtime has none.
    String vmLibrary;
    RuntimeStep step;
    // The private folder or the registry place that gave the runtime
    // ("jre\\", "Eclipse Adoptium\\JDK"), or null.
    const char* place;
    // Its version in today's numbering, as its registration or JAVA_HOME's
    // release file gives it; all zero when the search did not learn it (a
    // private runtime).
    VersionNumber version;

    FoundRuntime() : step(noRuntime), place(0) {}
};

// Runs the whole search. False only when memory runs out; otherwise found is
// filled as far as a runtime was found.
bool findRuntime(const RuntimeRequest& request, FoundRuntime& found);

// What the "release" file of a runtime's folder says of the runtime.
struct RuntimeRelease {
    // All zero when the file gives none.
    VersionNumber version;
    // Its JVM_VARIANT line names OpenJ9.
    bool openJ9;

    RuntimeRelease() : openJ9(false) {}
};

// Reads the release file of a runtime's folder home (ending with a
// backslash). False when it gives no version that can be read.
bool readRuntimeRelease(const char* home, RuntimeRelease& out);

// The version that the "release" file of a runtime's folder home (ending
// with a backslash) gives. False when it has none that can be read.
bool runtimeVersion(const char* home, VersionNumber& version);

// True when directory (ending with a backslash) holds "bin\java.dll".
bool isRuntimeHome(const char* directory);

// Sets home to the program's folder, or its "jre\" or "runtime\" sub-folder,
// when it holds a runtime, and place to the sub-folder; leaves home empty
// otherwise.
void findPrivateRuntime(const String& programFolder, String& home, const char*& place);

// Index of the registered runtime to use: the newest version within
// [minimum, maximum], the first listed among equals; -1 when none qualifies.
// A maximum of 0.0.0.0 (unspecified) sets no upper bound.
int chooseRegisteredRuntime(const StringList& names, const VersionNumber& minimum, const VersionNumber& maximum);

// Sets home, with a trailing backslash, to the "JavaHome" of the chosen
// runtime under the classic registration key, and version (when given) to
// its version in today's numbering. True when a runtime was chosen and its
// home read; home is unchanged otherwise.
bool findRegisteredRuntime(const VersionNumber& minimum, const VersionNumber& maximum, String& home,
                           VersionNumber* version = 0);

// The first VM library under runtimeHome, in the order client, server,
// classic, hotspot, j9vm; empty when there is none.
bool findVmLibrary(const char* runtimeHome, String& out);
