#include "settings.h"

#include "arguments.h"
#include "fast_start.h"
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

const char classPathOption[] = "-Djava.class.path=";
const char modulePathOption[] = "--module-path=";

bool settingsPathFromModulePath(const char* modulePath, String& out) {
    const char* dot = settingsDot(modulePath);
    return dot && out.assign(modulePath, static_cast<int>(dot - modulePath) + 1) && out.append("ini");
}

#ifdef TANDEM_SETTINGS_NAME
// The program of a named build that carries a suffix (NAMEc.exe, or NAMEw.exe
// when the console program is NAME.exe) reads the other program's NAME.ini
// when it has no settings file of its own, so that an application ships one
// file for both. The build gives the name in UTF-8; a name that the ANSI code
// page cannot hold names no file it could open.
bool shareApplicationSettings(SettingsFile& settings) {
    // 2 is ERROR_FILE_NOT_FOUND: a file that is there but cannot be read is
    // told as itself.
    String name;
    if (fileExists(settings.path.text()) || lastSystemError() != 2 || !utf8ToAnsi(TANDEM_SETTINGS_NAME, name)) {
        return true;
    }
    settings.ownPath.swap(settings.path);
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
    loadSettings(settings);
    return true;
}

namespace {

// The system's errors of a file too large to be read whole, and of memory
// run out.
const int fileTooLarge = 223;
const int outOfMemory = 8;

}  // namespace

void loadSettings(SettingsFile& settings) {
    String bytes;
    settings.text.clear();
    settings.readError = 0;
    if (!readWholeFile(settings.path.text(), largestSettingsFile, bytes)) {
        settings.readError = lastSystemError();
    } else if (!decodeSettingsText(bytes.text(), bytes.length(), settings.text)) {
        settings.readError = outOfMemory;
    }
}

bool findSetting(const SettingsFile& settings, const char* section, const char* key, ProfileValue& value,
                 bool keepQuotes) {
    if (settings.readError == fileTooLarge || settings.readError == outOfMemory) return false;
    value = findProfileValue(profileUnits(settings.text), settings.text.length() / 2, section, key, keepQuotes);
    return value.count <= largestSettingValue;
}

namespace {

// The one step from the file's UTF-16 to the code page.
bool narrowValue(const ProfileValue& value, ValueForm form, String& out) {
    return form == pathValue ? narrowPaths(value.units, value.count, out)
                             : utf16ToAnsiExactly(value.units, value.count, out);
}

}  // namespace

bool settingValue(const SettingsFile& settings, const char* section, const char* key, String& out,
                  ValueForm form) {
    ProfileValue value;
    return findSetting(settings, section, key, value, form == quotedValue) && narrowValue(value, form, out);
}

namespace {

const char unreadableText[] = "Cannot read %s from INI file: too long, or out of memory.\n";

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
                 ValueForm form) {
    ProfileValue value;
    if (!findSetting(settings, section, key, value, form == quotedValue)) {
        notifyError(owner, unreadableText, key);
        return false;
    }
    return narrowValue(value, form, out) || refuseValue(owner, key, unreadableText);
}

namespace {

const char runtimeSection[] = "Java Runtime Environment";

}  // namespace

// The key, also in its messages.
#define TANDEM_WORKING_DIRECTORY "Working Directory"

bool enterWorkingDirectory(const SettingsFile& settings, WindowHandle owner) {
    static const char key[] = TANDEM_WORKING_DIRECTORY;
    String value, folder;
    if (!readSetting(settings, runtimeSection, key, value, owner, pathValue)) return false;
    if (value.empty()) return true;
    if (!expandVariables(value.text(), settings.programFolder.text(), folder)) return refuseValue(owner, key, 0);
    trace(key, folder.text());
    if (setCurrentFolder(folder.text())) return true;
    // 2 and 3: ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND.
    int error = lastSystemError();
    if (error == 2 || error == 3) {
        notifyError(owner, TANDEM_WORKING_DIRECTORY " %s in INI file was not found.", folder.text());
    } else {
        notifyError(owner, TANDEM_WORKING_DIRECTORY " %s in INI file cannot be made the current folder (errno = %d).",
                    folder.text(), error);
    }
    return false;
}

namespace {

struct SettingKey {
    const char* section;
    const char* key;
    // The options, split where a quote groups, keep the quotes around a
    // whole value, which are the user's. Paths are read with their quotes
    // taken off, since quotes in a path would name no file; one outside the
    // code page is named by its short form.
    ValueForm form;
    // For a value that the launch can do without: what the trace says when
    // no narrow path names it, and the launch goes on without. Null when
    // the launch stops.
    const char* withoutIt;
};

// The values the launch reads, in this order.
enum {
    classPathValue,
    parametersValue,
    mainClassValue,
    minimumValue,
    maximumValue,
    userOptionsValue,
    fastStartValue,
    fastStartFolderValue,
    errorLogValue,
    valueCount
};

// An error log that no narrow path can name is no log, as one that cannot
// be opened: the start goes on without it; and likewise fast start without
// its folder.
const SettingKey launchKeys[valueCount] = {
    {"Class Path", "Class Path", pathValue, 0},
    {runtimeSection, "Virtual Machine Parameters", quotedValue, 0},
    {runtimeSection, "Main Class", plainValue, 0},
    {runtimeSection, "Minimum Version", plainValue, 0},
    {runtimeSection, "Maximum Version", plainValue, 0},
    {runtimeSection, "User VM Options", pathValue, 0},
    {runtimeSection, "Fast Start", plainValue, 0},
    // Read only with fast start on.
    {runtimeSection, "Fast Start Folder", pathValue, "outside the code page, and no short form names it: no fast start"},
    // Read by the windowed program alone, and last.
    {runtimeSection, "Error Log", pathValue, "outside the code page, and no short form names it: no log"},
};

// Replaces the variables of a value that the launch can do without; named
// is set to false when the code page cannot hold the result, which is then
// none. False when memory runs out.
bool expandOptional(const SettingKey& row, const String& value, const SettingsFile& settings, String& out,
                    bool& named) {
    named = true;
    if (value.empty() || expandVariables(value.text(), settings.programFolder.text(), out)) return true;
    if (lastSystemError() != outsideCodePage) return false;
    out.clear();
    named = false;
    trace(row.key, row.withoutIt);
    return true;
}

// Appends value to list with its variables replaced.
bool appendExpanded(StringList& list, const char* prefix, const char* value, const SettingsFile& settings) {
    String expanded;
    if (!expanded.assign(prefix) || !expandVariables(value, settings.programFolder.text(), expanded)) return false;
    traceItem("expanded", expanded.text());
    return list.append(expanded.text(), expanded.length());
}

// True when the parameter at index is java's "-p" or "--module-path" with
// the path in the next parameter: the VM takes a module path only as one
// option, "--module-path=PATH", which the two then become.
bool modulePathInTwo(const StringList& parameters, int index) {
    const char* parameter = parameters.at(index);
    const char* rest = textAfter(parameter, "-p");
    if (!rest) rest = textAfter(parameter, "--module-path");
    return rest && !*rest && index + 1 < parameters.count();
}

bool givesModulePath(const StringList& parameters) {
    for (int i = 0; i < parameters.count(); ++i) {
        if (modulePathInTwo(parameters, i) || textAfter(parameters.at(i), modulePathOption)) return true;
    }
    return false;
}

}  // namespace

namespace {

// True when name ends in ".jar" or ".JAR", as java -cp takes a folder's files.
bool isJarName(const char* name, int length) {
    const char* end = name + length;
    return length >= 4 && end[-4] == '.' &&
           ((end[-3] == 'j' && end[-2] == 'a' && end[-1] == 'r') ||
            (end[-3] == 'J' && end[-2] == 'A' && end[-1] == 'R'));
}

// Names in the order the file system lists them: letters without regard to
// case (as upper case), then the bytes.
bool namedBefore(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x - 'a' < 26u) x -= 'a' - 'A';
        if (y - 'a' < 26u) y -= 'a' - 'A';
        if (x != y || !x) return x < y;
    }
}

// Appends the jars directly in the folder of a wildcard entry; prefix is the
// entry without its '*' ("lib\", or "" for the current folder).
bool appendJars(const char* prefix, int prefixLength, String& out, bool& first) {
    String folder;
    StringList names, jars;
    if (!folder.assign(prefixLength ? prefix : ".", prefixLength ? prefixLength - 1 : 1) ||
        !listFiles(folder.text(), names)) {
        return false;
    }
    for (int i = 0; i < names.count(); ++i) {
        if (isJarName(names.at(i), names.lengthAt(i)) && !jars.append(names.at(i), names.lengthAt(i))) return false;
    }
    jars.sort(namedBefore);
    for (int i = 0; i < jars.count(); ++i) {
        int start = out.length() + (first ? 0 : 1);
        if ((!first && !out.append(';')) || !out.append(prefix, prefixLength) || !out.append(jars.at(i))) {
            return false;
        }
        first = false;
        trace("class path file", out.text() + start);
    }
    return true;
}

}  // namespace

bool expandClassPath(const char* classPath, String& out) {
    // Entries are split at ';' and scanned by characters: a trail byte may
    // be '\'.
    bool first = true;
    for (const char* entry = classPath;;) {
        const char* end = entry;
        const char* last = 0;
        const char* beforeLast = 0;
        for (; *end && *end != ';'; end = nextChar(end)) {
            beforeLast = last;
            last = end;
        }
        bool wildcard = last && *last == '*' && (!beforeLast || *beforeLast == '\\' || *beforeLast == '/');
        if (wildcard) {
            if (!appendJars(entry, static_cast<int>(last - entry), out, first)) return false;
        } else {
            if ((!first && !out.append(';')) || !out.append(entry, static_cast<int>(end - entry))) return false;
            first = false;
        }
        if (!*end) break;
        entry = end + 1;
    }
    return true;
}

bool appendUserOptions(const char* path, StringList& options, WindowHandle owner) {
    trace("user VM options file", path);
    String bytes, text;
    if (!readWholeFile(path, largestSettingsFile, bytes)) {
        // 2 and 3: no such file, or no such folder.
        int error = lastSystemError();
        if (error == 2 || error == 3) {
            trace("no user VM options file");
            return true;
        }
        notifyError(owner, "User VM Options file %s cannot be read (errno = %d).\n", path, error);
        return false;
    }
    if (!decodeSettingsText(bytes.text(), bytes.length(), text)) {
        reportOutOfMemory(owner);
        return false;
    }
    const unsigned short* next = profileUnits(text);
    ProfileValue line;
    for (const unsigned short* end = next + text.length() / 2; nextProfileLine(next, end, line);) {
        String option;
        if (*line.units == '#') continue;
        if (!utf16ToAnsiExactly(line.units, line.count, option)) {
            if (lastSystemError() != outsideCodePage) {
                reportOutOfMemory(owner);
            } else {
                notifyError(owner, "User VM Options file %s has characters outside the system's code page.\n", path);
            }
            return false;
        }
        trace("user VM option", option.text());
        if (!options.append(option.text(), option.length())) {
            reportOutOfMemory(owner);
            return false;
        }
    }
    return true;
}

bool readSettings(const SettingsFile& settings, WindowHandle owner, LaunchSettings& out) {
    String values[valueCount];
    // The console program has no error log, and does not read its key: its
    // output is the shell's to redirect.
    int count = vmOutputReachesUser() ? errorLogValue : valueCount;
    for (int i = 0; i < count; ++i) {
        const SettingKey& row = launchKeys[i];
        if (i == fastStartFolderValue && fastStartMode(values[fastStartValue]) == fastStartOff) continue;
        if (!row.withoutIt) {
            if (!readSetting(settings, row.section, row.key, values[i], owner, row.form)) return false;
        } else if (!settingValue(settings, row.section, row.key, values[i], row.form)) {
            if (lastSystemError() != outsideCodePage) return refuseValue(owner, row.key, unreadableText);
            values[i].clear();
            // An empty folder would be the default one.
            if (i == fastStartFolderValue) values[fastStartValue].clear();
            trace(row.key, row.withoutIt);
            continue;
        }
        // Without fast start the trace stays as it always was.
        if (i == fastStartValue && values[i].empty()) continue;
        trace(row.key, values[i].text());
    }

    StringList parameters;
    if (!splitArguments(values[parametersValue].text(), parameters)) {
        reportOutOfMemory(owner);
        return false;
    }
    // A modular application may name its classes by the module path alone:
    // it then gets no class path option.
    bool classPath = !values[classPathValue].empty();
    const char* missing = !classPath && !givesModulePath(parameters) ? "Java Class Path was not specified in INI file."
                          : values[mainClassValue].empty()           ? "Main class was not specified in INI file."
                                                                     : 0;
    if (missing) {
        // Name the cause rather than only the missing value where there is
        // one: a settings file that is there but cannot be opened (a folder
        // of that name, a path too long for the system's file functions)
        // reads as empty.
        const char* path = settings.path.text();
        int error = settings.readError;
        String both;
        if (error == 2 && !settings.ownPath.empty()) {
            // Both files that were looked for: a renamed program's own,
            // then the application's.
            if (!both.assign(settings.ownPath.text()) || !both.append(" and ") || !both.append(path)) {
                reportOutOfMemory(owner);
            } else {
                notifyError(owner, "INI files %s were not found.", both.text());
            }
        } else if (error == 2) {
            notifyError(owner, "INI file %s was not found.", path);
        } else if (error) {
            notifyError(owner, "Windows exception: %s (errno = %d).\n", path, error);
        } else {
            notifyError(owner, missing);
        }
        return false;
    }

    // Variables are replaced in each option after the split, so that a
    // folder with spaces stays inside its option.
    if (classPath) {
        String expanded, option;
        if (!expandVariables(values[classPathValue].text(), settings.programFolder.text(), expanded) ||
            !option.assign(classPathOption) || !expandClassPath(expanded.text(), option)) {
            return refuseValue(owner, launchKeys[classPathValue].key, 0);
        }
        trace("expanded", option.text());
        if (!out.vmOptions.append(option.text(), option.length())) {
            reportOutOfMemory(owner);
            return false;
        }
    }
    for (int i = 0; i < parameters.count(); ++i) {
        const char* prefix = "";
        if (modulePathInTwo(parameters, i)) {
            prefix = modulePathOption;
            ++i;
        }
        if (!appendExpanded(out.vmOptions, prefix, parameters.at(i), settings)) {
            return refuseValue(owner, launchKeys[parametersValue].key, 0);
        }
    }
    // The user's own options come last, so that theirs win.
    String userOptions;
    if (!values[userOptionsValue].empty()) {
        if (!expandVariables(values[userOptionsValue].text(), settings.programFolder.text(), userOptions)) {
            return refuseValue(owner, launchKeys[userOptionsValue].key, 0);
        }
        if (!appendUserOptions(userOptions.text(), out.vmOptions, owner)) return false;
    }
    bool named;
    if (!expandOptional(launchKeys[errorLogValue], values[errorLogValue], settings, out.errorLog, named)) {
        return refuseValue(owner, launchKeys[errorLogValue].key, 0);
    }
    if (!expandOptional(launchKeys[fastStartFolderValue], values[fastStartFolderValue], settings,
                        out.fastStartFolder, named)) {
        return refuseValue(owner, launchKeys[fastStartFolderValue].key, 0);
    }
    out.fastStart = named ? fastStartMode(values[fastStartValue]) : fastStartOff;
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
