// Finding the Java runtime: a private one beside the program, else the newest
// registered one whose version lies in the accepted range; then its VM library.
#pragma once

#include "error_report.h"
#include "text.h"
#include "version_number.h"

struct JavaLauncher;

// The folder of path up to and including its last backslash; out is left as
// it was when the path holds none.
bool directoryOfPath(const char* path, String& out);

// The executable's folder with its trailing backslash. False only when the
// executable's path cannot be had (reported).
bool programDirectory(String& out, WindowHandle owner);

// True when directory (ending with a backslash) holds "bin\java.dll".
bool isRuntimeHome(const char* directory);

// Sets runtimeHome to the program's folder, or its "jre\" sub-folder, when it
// holds a runtime; leaves it empty otherwise. False only when the program's
// path cannot be had.
bool findPrivateRuntime(JavaLauncher& launcher, String& runtimeHome);

// Index of the registered runtime to use: the newest version within
// [minimum, maximum], the first listed among equals; -1 when none qualifies.
// A maximum of 0.0.0.0 (unspecified) sets no upper bound.
int chooseRegisteredRuntime(const StringList& names, const VersionNumber& minimum, const VersionNumber& maximum);

// Sets runtimeHome, with a trailing backslash, to the "JavaHome" of the chosen
// registered runtime. True when a runtime was chosen and its home read.
bool findRegisteredRuntime(JavaLauncher& launcher, String& runtimeHome);

// The first VM library under runtimeHome, in the order client, server,
// classic, hotspot; empty when there is none.
bool findVmLibrary(const char* runtimeHome, String& out);
