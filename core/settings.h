// The settings file: the executable's path up to the '.' of its file name,
// then "ini".
#pragma once

#include "error_report.h"
#include "text.h"

struct JavaLauncher;

// The '.' that ends the file name's base in an executable path (the last one
// after the last backslash), or null when the file name has none.
const char* settingsDot(const char* modulePath);

// Settings path for an executable path; false when its file name holds no
// '.' (or memory runs out).
bool settingsPathFromModulePath(const char* modulePath, String& out);

// The settings file, and the program's folder that its values may name.
struct SettingsFile {
    String path;
    // Without its trailing backslash: what %EXEDIR% stands for.
    String programFolder;
};

// Names the settings file of the running program. False when the program's
// path cannot be had (reported) or its file name holds no '.' (not reported).
bool openSettings(JavaLauncher& launcher, SettingsFile& settings);

// One value of the settings file, as written. False, after telling the user,
// when it cannot be read whole (too long, or out of memory).
bool readSetting(const SettingsFile& settings, const char* section, const char* key, String& out, WindowHandle owner);

// Reads class path, VM parameters, main class and version bounds into the
// record. False after a reported failure, or silently when the settings file
// cannot be named.
bool readSettings(JavaLauncher& launcher);
