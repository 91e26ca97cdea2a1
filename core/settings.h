// The settings file: the executable's path up to the '.' of its file name,
// then "ini".
#pragma once

#include "error_report.h"
#include "platform.h"
#include "text.h"
#include "version_number.h"

// The '.' that ends the file name's base in an executable path (the last one
// after the last backslash), or null when the file name has none.
const char* settingsDot(const char* modulePath);

// Settings path for an executable path; false when its file name holds no
// '.' (or memory runs out).
bool settingsPathFromModulePath(const char* modulePath, String& out);

// The settings file, and the program's folder that its values may name.
struct SettingsFile {
    String path;
    // Without its trailing backslash, except at a drive's root (E:\): what
    // %EXEDIR% stands for.
    String programFolder;
};

// Names the settings file of the program at programPath. False when its file
// name holds no '.' (not reported), or when memory runs out (reported).
bool openSettings(const char* programPath, SettingsFile& settings, WindowHandle owner);

// One value of the settings file, taken as form says. False, after telling
// the user, when it cannot be read whole (too long, or out of memory), or the
// code page cannot represent it.
bool readSetting(const SettingsFile& settings, const char* section, const char* key, String& out, WindowHandle owner,
                 ValueForm form = plainValue);

// What the settings ask of the launch.
struct LaunchSettings {
    // The class path option, then each of the VM parameters, with their
    // variables replaced.
    StringList vmOptions;
    // With '/' between the package names, as the VM's FindClass takes it.
    String mainClass;
    // The accepted versions as written, for the classic registration key.
    VersionNumber minimumVersion;
    VersionNumber maximumVersion;
    // The same bounds in today's numbering (1.8 read as 8), for the places
    // where today's installers register.
    VersionNumber currentMinimum;
    VersionNumber currentMaximum;
    // Where the windowed program's standard output and error go, variables
    // replaced; empty when nowhere.
    String errorLog;
};

// Reads class path, VM parameters, main class and version bounds. False after
// a reported failure.
bool readSettings(const SettingsFile& settings, WindowHandle owner, LaunchSettings& out);
