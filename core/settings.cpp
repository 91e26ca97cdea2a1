#include "settings.h"

#include "arguments.h"
#include "platform.h"
#include "program.h"
#include "trace.h"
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
// The console program of a named build, NAMEc.exe, reads the windowed
// program's NAME.ini when it has no settings file of its own, so that an
// application ships one file for both. The build gives the name in UTF-8;
// a name that the ANSI code page cannot hold names no file it could open.
bool shareApplicationSettings(SettingsFile& settings) {
    // 2 is ERROR_FILE_NOT_FOUND: a file that is there but cannot be read is
    // told as itself.
    String name;
    if (fileExists(settings.path.text()) || lastSystemError() != 2 || !utf8ToAnsi(TANDEM_SETTINGS_NAME, name)) {
        return true;
    }
    return settings.path.assign(settings.programFolder.text()) && settings.path.append(name.text()) &&
           settings.path.append(".ini");
}
#else
bool shareApplicationSettings(SettingsFile&) { return true; }
#endif

bool openSettings(const char* programPath, SettingsFile& settings, WindowHandle owner) {
    if (!settingsDot(programPath)) return false;
    if (!settingsPathFromModulePath(programPath, settings.path) ||
        !directoryOfPath(programPath, settings.programFolder) || !shareApplicationSettings(settings)) {
        reportOutOfMemory(owner);
        return false;
    }
    // A drive's root keeps its backslash: "E:" alone would name the current
    // folder of drive E:.
    const char* folder = settings.programFolder.text();
    const char* colon = findLastChar(folder, ':');
    int length = settings.programFolder.length();
    if (length > 0 && !(colon && colon + 2 == folder + length)) settings.programFolder.truncate(length - 1);
    return true;
}

namespace {

// Tells the user that the value of key could not be taken. When it, or a
// variable in it, has characters that the code page cannot represent, that
// is what is said; else what otherwise says of key, or without otherwise
// that memory ran out.
bool refuseValue(WindowHandle owner, const char* key, const char* otherwise) {
    if (lastSystemError() == outsideCodePage) {
        notifyError(owner, "%s in INI file has characters outside the system's code page.\n", key);
    } else if (otherwise) {
        notifyError(owner, otherwise, key);
    } else {
        reportOutOfMemory(owner);
    }
    return false;
}

}  // namespace

bool readSetting(const SettingsFile& settings, const char* section, const char* key, String& out, WindowHandle owner,
                 bool keepQuotes) {
    if (readProfileString(settings.path.text(), section, key, out, keepQuotes)) return true;
    return refuseValue(owner, key, "Cannot read %s from INI file: too long, or out of memory.\n");
}

namespace {

const char runtimeSection[] = "Java Runtime Environment";

struct SettingKey {
    const char* section;
    const char* key;
    // The value is split into options, where a quote groups: the quotes
    // around a whole value are the user's, and kept. Paths keep today's
    // reading, quotes taken off, since quotes in a path would name no file.
    bool splitIntoOptions;
};

// The values the launch reads, in this order.
enum { classPathValue, parametersValue, mainClassValue, minimumValue, maximumValue, errorLogValue, valueCount };

const SettingKey launchKeys[valueCount] = {
    {"Class Path", "Class Path", false},
    {runtimeSection, "Virtual Machine Parameters", true},
    {runtimeSection, "Main Class", false},
    {runtimeSection, "Minimum Version", false},
    {runtimeSection, "Maximum Version", false},
    // Read by the windowed program alone, and last.
    {runtimeSection, "Error Log", false},
};

// Appends value to list with its variables replaced.
bool appendExpanded(StringList& list, const char* prefix, const char* value, const SettingsFile& settings) {
    String expanded;
    if (!expanded.assign(prefix) || !expandVariables(value, settings.programFolder.text(), expanded)) return false;
    traceItem("expanded", expanded.text());
    return list.append(expanded.text(), expanded.length());
}

}  // namespace

bool readSettings(const SettingsFile& settings, WindowHandle owner, LaunchSettings& out) {
    String values[valueCount];
    // The console program has no error log, and does not read its key: its
    // output is the shell's to redirect.
    int count = vmOutputReachesUser() ? errorLogValue : valueCount;
    for (int i = 0; i < count; ++i) {
        const SettingKey& row = launchKeys[i];
        if (!readSetting(settings, row.section, row.key, values[i], owner, row.splitIntoOptions)) return false;
        trace(launchKeys[i].key, values[i].text());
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
            // 2 is ERROR_FILE_NOT_FOUND: no settings file at all.
            int error = lastSystemError();
            if (error == 2) {
                notifyError(owner, "INI file %s was not found.", path);
            } else {
                notifyError(owner, "Windows exception: %s (errno = %d).\n", path, error);
            }
            return false;
        }
        if (start.equals("\xEF\xBB\xBF")) {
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
    if (!appendExpanded(out.vmOptions, "-Djava.class.path=", values[classPathValue].text(), settings)) {
        return refuseValue(owner, launchKeys[classPathValue].key, 0);
    }
    if (!splitArguments(values[parametersValue].text(), parameters)) {
        reportOutOfMemory(owner);
        return false;
    }
    for (int i = 0; i < parameters.count(); ++i) {
        if (!appendExpanded(out.vmOptions, "", parameters.at(i), settings)) {
            return refuseValue(owner, launchKeys[parametersValue].key, 0);
        }
    }
    if (!values[errorLogValue].empty() &&
        !expandVariables(values[errorLogValue].text(), settings.programFolder.text(), out.errorLog)) {
        return refuseValue(owner, launchKeys[errorLogValue].key, 0);
    }
    out.mainClass.swap(values[mainClassValue]);
    for (char* p = out.mainClass.data(); *p; p = const_cast<char*>(nextChar(p))) {
        if (*p == '.') *p = '/';
    }
    // Each bound is kept twice: as written, for the classic registration
    // key, and in today's numbering, for the newer places.
    for (int i = 0; i < 2; ++i) {
        const String& value = values[minimumValue + i];
        int fill = i ? versionFillMaximum : 0;
        VersionNumber& version = i ? out.maximumVersion : out.minimumVersion;
        VersionNumber& current = i ? out.currentMaximum : out.currentMinimum;
        if (value.equals("any")) {
            version = current = VersionNumber(fill, fill, fill, fill);
        } else {
            version.parse(value.text(), fill);
            current.parseCurrent(value.text(), fill);
        }
    }
    return true;
}
