// Which DPI awareness the windowed program gives its process: the one that
// the runtime's own javaw.exe would give it, unless the settings choose.
//
// What javaw.exe gives (see the README, "High-DPI screens"):
// - Java 8 and earlier: its manifest declares the process DPI-aware at the
//   system's DPI. Java 8 has no scaling of its own: its windows show small
//   but sharp on a screen above 100 %.
// - Java 9 to 20: its manifest declares the process aware of each
//   monitor's DPI, and Java scales every window to it.
// - Java 21 and later: the same, and the runtime's AWT sets the awareness
//   itself when the VM options name sun.java2d.dpiaware (true: per monitor,
//   false: unaware); a process whose awareness is set already keeps it.
#pragma once

#include "text.h"
#include "version_number.h"

enum DpiAwareness { dpiUnaware, dpiSystemAware, dpiPerMonitorAware, dpiLeftToJava };

// The awareness for the value of the DPI Aware key ("false", "true", or
// anything else for auto), the runtime's version in today's numbering (all
// zero when unknown) and the VM options.
DpiAwareness chooseDpiAwareness(const char* setting, const VersionNumber& version, const StringList& vmOptions);
