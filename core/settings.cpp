#include "settings.h"

#include "arguments.h"
#include "java_launcher.h"
#include "platform.h"
#include "runtime_discovery.h"
#include "variables.h"

const char* settingsDot(const char* modulePath) {
    const char* slash = findLastChar(modulePath, '\\');
    // Only the file name counts: C:\my.apps\viewer has no settings file, and
    // must not read C:\my.ini.
    return findLastChar(slash ? slash + 1 : modulePath, '.');
}

bool settingsPathFromModulePath(const char* modulePath, String& out) {
    const char* dot = settingsDot(modulePath);
    return dot && out.assign(modulePath, static_cast<int>(dot - modulePath) + 1) && out.append("ini");
}

#ifdef TANDEM_SETTINGS_NAME
#include <windows.h>

// The console program of a named build, NAMEc.exe, reads the windowed
// program's NAME.ini when it has no settings file of its own, so that an
// application ships one file for both. The build gives the name in UTF-8;
// a name that the ANSI code page cannot hold names no file it could open.
bool shareApplicationSettings(SettingsFile& settings) {
    if (fileExists(settings.path.text()) || lastSystemError() != ERROR_FILE_NOT_FOUND) return true;
    WCHAR wide[sizeof TANDEM_SETTINGS_NAME];
    char name[2 * sizeof TANDEM_SETTINGS_NAME];
    BOOL lost = FALSE;
    bool utf8 = GetACP() == CP_UTF8;
    if (!MultiByteToWideChar(CP_UTF8, 0, TANDEM_SETTINGS_NAME, -1, wide, sizeof TANDEM_SETTINGS_NAME) ||
        !WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, -1, name, sizeof name, 0,
                             utf8 ? 0 : &lost) ||
        lost) {
        return true;
    }
    return settings.path.assign(settings.programFolder.text()) && settings.path.append(name) &&
           settings.path.append(".ini");
}
#else
bool shareApplicationSettings(SettingsFile&) { return true; }
#endif

bool openSettings(JavaLauncher& launcher, SettingsFile& settings) {
    if (!loadProgramPath(launcher)) return false;
    const char* path = launcher.programPath.text();
    if (!settingsDot(path)) return false;
    if (!settingsPathFromModulePath(path, settings.path) || !directoryOfPath(path, settings.programFolder) ||
        !shareApplicationSettings(settings)) {
        reportOutOfMemory(launcher.splashWindow);
        return false;
    }
    if (!settings.programFolder.empty()) settings.programFolder.truncate(settings.programFolder.length() - 1);
    return true;
}

bool readSetting(const SettingsFile& settings, const char* section, const char* key, String& out, WindowHandle owner) {
    if (readProfileString(settings.path.text(), section, key, out)) return true;
    notifyError(owner, "Cannot read %s from INI file: too long, or out of memory.\n", key);
    return false;
}

namespace {

const char* const runtimeSection = registrationKey + registrationKeyFolder;

// The values the launch reads, in this order.
enum { classPathValue, parametersValue, mainClassValue, minimumValue, maximumValue, valueCount };

const char* const valueKeys[valueCount][2] = {
    {"Class Path", "Class Path"},
    {runtimeSection, "Virtual Machine Parameters"},
    {runtimeSection, "Main Class"},
    {runtimeSection, "Minimum Version"},
    {runtimeSection, "Maximum Version"},
};

// Appends value to list with its variables replaced.
bool appendExpanded(StringList& list, const char* prefix, const char* value, const SettingsFile& settings) {
    String expanded;
    return expanded.assign(prefix) && expandVariables(value, settings.programFolder.text(), expanded) &&
           list.append(expanded.text(), expanded.length());
}

}  // namespace

bool readSettings(JavaLauncher& launcher) {
    WindowHandle owner = launcher.splashWindow;
    SettingsFile settings;
    if (!openSettings(launcher, settings)) return false;
    String values[valueCount];
    for (int i = 0; i < valueCount; ++i) {
        if (!readSetting(settings, valueKeys[i][0], valueKeys[i][1], values[i], owner)) return false;
    }

    const char* missing = values[classPathValue].empty()   ? "Java Class Path was not specified in INI file."
                          : values[mainClassValue].empty() ? "Main class was not specified in INI file."
                                                           : 0;
    if (missing) {
        // Name the cause rather than only the missing value where there is
        // one: a settings file that is there but cannot be opened (a folder
        // of that name, a path too long for the system's file functions)
        // reads as empty; and Windows' profile reader does not understand the
        // UTF-8 byte order mark that some editors write, and loses the first
        // section to it.
        String start;
        const char* path = settings.path.text();
        if (!readFileStart(path, 3, start)) {
            // 2 is ERROR_FILE_NOT_FOUND: no settings file at all. Told in the
            // form of the other Windows errors, whose text the programs hold
            // already: the 32-bit tandemw has no room for one more.
            int error = lastSystemError();
            if (error != 2) {
                notifyError(owner, "Windows exception: %s (errno = %d).\n", path, error);
                return false;
            }
        } else if (start.equals("\xEF\xBB\xBF")) {
            notifyError(owner,
                        "INI file %s starts with a UTF-8 byte order mark, which Windows cannot read: save it as "
                        "ANSI or UTF-16.",
                        path);
            return false;
        }
        notifyError(owner, missing);
        return false;
    }

    // Variables are replaced in each option after the split, so that a
    // folder with spaces stays inside its option.
    StringList parameters;
    if (!appendExpanded(launcher.vmOptions, "-Djava.class.path=", values[classPathValue].text(), settings) ||
        !splitArguments(values[parametersValue].text(), parameters)) {
        reportOutOfMemory(owner);
        return false;
    }
    for (int i = 0; i < parameters.count(); ++i) {
        if (!appendExpanded(launcher.vmOptions, "", parameters.at(i), settings)) {
            reportOutOfMemory(owner);
            return false;
        }
    }
    launcher.mainClass.swap(values[mainClassValue]);
    for (char* p = launcher.mainClass.data(); *p; p = const_cast<char*>(nextChar(p))) {
        if (*p == '.') *p = '/';
    }
    // Each bound is kept twice: as written, for the classic registration
    // key, and in today's numbering, for the newer places.
    for (int i = 0; i < 2; ++i) {
        const String& value = values[minimumValue + i];
        int fill = i ? versionFillMaximum : 0;
        VersionNumber& version = i ? launcher.maximumVersion : launcher.minimumVersion;
        VersionNumber& current = i ? launcher.currentMaximum : launcher.currentMinimum;
        if (value.equals("any")) {
            version = current = VersionNumber(fill, fill, fill, fill);
        } else {
            version.parse(value.text(), fill);
            current.parseCurrent(value.text(), fill);
        }
    }
    return true;
}
