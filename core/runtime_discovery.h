// Finding the Java runtime: a private one beside the program; else the
// newest runtime in the accepted range under the classic registration key;
// else the newest in range among the places where today's installers
// register, and last JAVA_HOME. Then its VM library.
#pragma once

#include "error_report.h"
#include "text.h"
#include "version_number.h"

struct JavaLauncher;

// The classic registration key of Java runtimes, below HKEY_LOCAL_MACHINE.
// Its last part names the settings section of the Java runtime's keys too.
extern const char registrationKey[];
enum { registrationKeyFolder = sizeof "Software\\JavaSoft\\" - 1 };

// The folder of path up to and including its last backslash; out is left as
// it was when the path holds none.
bool directoryOfPath(const char* path, String& out);

// The executable's folder with its trailing backslash. False only when the
// executable's path cannot be had (reported).
bool programDirectory(JavaLauncher& launcher, String& out);

// True when directory (ending with a backslash) holds "bin\java.dll".
bool isRuntimeHome(const char* directory);

// Sets runtimeHome to the program's folder, or its "jre\" or "runtime\"
// sub-folder, when it holds a runtime; leaves it empty otherwise. False only
// when the program's path cannot be had.
bool findPrivateRuntime(JavaLauncher& launcher, String& runtimeHome);

// Index of the registered runtime to use: the newest version within
// [minimum, maximum], the first listed among equals; -1 when none qualifies.
// A maximum of 0.0.0.0 (unspecified) sets no upper bound.
int chooseRegisteredRuntime(const StringList& names, const VersionNumber& minimum, const VersionNumber& maximum);

// Sets runtimeHome, with a trailing backslash, to the "JavaHome" of the chosen
// runtime under the classic registration key. True when a runtime was chosen
// and its home read.
bool findRegisteredRuntime(JavaLauncher& launcher, String& runtimeHome);

// Looks where today's installers register runtimes, then at JAVA_HOME (see
// the README's table), comparing versions in today's numbering. Only
// runtimes whose VM library suits this program's machine are taken. True when
// one was chosen: runtimeHome is its folder and vmLibraryPath its VM library,
// or empty when it has none.
bool findInstalledRuntime(JavaLauncher& launcher, String& runtimeHome);

// The first VM library under runtimeHome, in the order client, server,
// classic, hotspot, j9vm; empty when there is none.
bool findVmLibrary(const char* runtimeHome, String& out);
