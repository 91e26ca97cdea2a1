// The settings file: the executable's path up to the last '.' of its file
// name, then "ini".
#pragma once

#include "error_report.h"
#include "text.h"

struct JavaLauncher;

// Settings path for an executable path; false when its file name holds no '.'.
bool settingsPathFromModulePath(const char* modulePath, String& out);

// The settings file of the running executable. False when the executable's
// path cannot be had (reported) or its file name holds no '.' (not reported).
bool getSettingsPath(String& out, WindowHandle owner);

// Reads class path, VM parameters, main class and version bounds into the
// record. False after a reported failure, or silently when the settings file
// cannot be named.
bool readSettings(JavaLauncher& launcher);
