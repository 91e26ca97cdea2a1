// The settings file: the executable's path up to the '.' of its file name,
// then "ini".
#pragma once

#include "error_report.h"
#include "fast_start.h"
#include "platform.h"
#include "profile.h"
#include "text.h"
#include "version_number.h"

// The '.' that ends the file name's base in an executable path (the last one
// after the last backslash), or null when the file name has none.
const char* settingsDot(const char* modulePath);

// True when a file name (length UTF-16 units) ends in ".jar" or ".JAR", as
// java -cp takes the files of a wildcard's folder.
bool isJarName(const unsigned short* name, int length);

// The VM options that give the class path and the module path, each
// followed by its entries.
extern const char classPathOption[];
extern const char modulePathOption[];

// Settings path for an executable path; false when its file name holds no
// '.' (or memory runs out).
bool settingsPathFromModulePath(const char* modulePath, String& out);

// The settings file, read once, and the program's folder that its values may
// name.
struct SettingsFile {
    String path;
    // The program's own settings file, looked for first, when it is not
    // there and path names the application's in its place; else empty.
    String ownPath;
    // Without its trailing backslash, except at a drive's root (E:\): what
    // %EXEDIR% stands for.
    String programFolder;
    // The whole file in UTF-16 (see decodeSettingsText).
    String text;
    // Why the file could not be read: 0 when it was, 2 when it is not there,
    // else the system's error. A file that is not there, or cannot be opened
    // or read, reads as empty; one too large to be read whole (223), or when
    // memory ran out (8), gives no value at all.
    int readError;

    SettingsFile() : readError(0) {}
};

// Names the settings file of the program at programPath and reads it. False
// when its file name holds no '.' (not reported), or when memory runs out
// (reported).
bool openSettings(const char* programPath, SettingsFile& settings, WindowHandle owner);

// Makes the folder that Working Directory names, variables replaced, the
// current one, so that every relative path of the launch (class path, splash
// screen, error log) starts there; without the key nothing changes. False,
// after telling the user, when it cannot.
bool enterWorkingDirectory(const SettingsFile& settings, WindowHandle owner);

// Reads the file that settings.path names into settings.text, or sets
// settings.readError.
void loadSettings(SettingsFile& settings);

// One value of the settings file, in UTF-16 units of its text. False when the
// file could not be read whole, or the value is longer than
// largestSettingValue; nothing is told.
bool findSetting(const SettingsFile& settings, const char* section, const char* key, ProfileValue& value,
                 bool keepQuotes = false);

// How a value is taken from the file's UTF-16 into the code page.
enum ValueForm {
    // Exactly, as written (the profile reader's quotes taken off).
    plainValue,
    // Exactly, and a value that starts and ends with '"' keeps its quotes.
    quotedValue,
    // Paths separated by ';', their variables replaced in UTF-16, each then
    // narrowed as narrowPath does: by its short form when the code page
    // cannot hold it.
    pathValue,
};

// One value, in the code page, taken as form says. False as findSetting, or
// when no narrow text represents it; nothing is told.
bool settingValue(const SettingsFile& settings, const char* section, const char* key, String& out,
                  ValueForm form = plainValue);

// One value as written, for showing: characters that the code page lacks
// become its default character. False as findSetting.
bool writtenValue(const SettingsFile& settings, const char* section, const char* key, String& out);

// What describeOutsideCodePage names as holding a character: the whole
// text, the option (split as splitArguments splits them), or the path (split
// at ';').
enum ItemSplit { wholeValue, optionWords, pathEntries };

// Describes the first character of count UTF-16 units that the code page
// cannot hold, and what holds it: "U+03A9 in -Dviewer.greek=?mega", with the
// code page's default character for each that it lacks and a secret masked.
// out is empty when the code page holds every character. False when memory
// runs out.
bool describeOutsideCodePage(const unsigned short* units, int count, ItemSplit split, String& out);

// One value, taken as form says. False, after telling the user, when it
// cannot be read whole (too long, or out of memory), or when the code page
// cannot represent it (naming its key).
bool readSetting(const SettingsFile& settings, const char* section, const char* key, String& out, WindowHandle owner,
                 ValueForm form = plainValue);

// Appends classPath to out with each entry that ends in "\*" or "/*", or is
// "*", replaced by the .jar and .JAR files directly in its folder, in name
// order, as java -cp takes it; each file is traced. False when memory runs
// out, or a file name is outside the code page (the last system error is
// then outsideCodePage).
bool expandClassPath(const char* classPath, String& out);

// Appends the options of the user's own options file at path (one a line;
// empty lines and those that start with '#' skipped) to options. A file that
// is not there adds nothing. False, after telling the user, when the file
// cannot be read or holds an option outside the code page.
bool appendUserOptions(const char* path, StringList& options, WindowHandle owner);

// What the settings ask of the launch.
struct LaunchSettings {
    // The class path option (none when Class Path is empty and the VM
    // parameters give a module path), then each of the VM parameters, with
    // their variables replaced.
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
    // Fast start, and the folder of its caches, variables replaced; empty
    // for the default one.
    FastStartMode fastStart;
    String fastStartFolder;

    LaunchSettings() : fastStart(fastStartOff) {}
};

// Reads class path, VM parameters, main class, version bounds, fast start
// and, in the windowed program, the error log. False after a reported
// failure.
bool readSettings(const SettingsFile& settings, WindowHandle owner, LaunchSettings& out);
