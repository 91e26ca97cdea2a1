#include "settings.h"

#include <string.h>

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

bool isJarName(const unsigned short* name, int length) {
    const unsigned short* end = name + length;
    return length >= 4 && end[-4] == '.' &&
           ((end[-3] == 'j' && end[-2] == 'a' && end[-1] == 'r') ||
            (end[-3] == 'J' && end[-2] == 'A' && end[-1] == 'R'));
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
bool shareApplicationSettings(SettingsFile& settings, bool named) {
    // 2 is ERROR_FILE_NOT_FOUND: a file that is there but cannot be read is
    // told as itself. One that no narrow path names is not there.
    String name;
    if ((named && (fileExists(settings.path.text()) || lastSystemError() != 2)) ||
        !utf8ToAnsi(TANDEM_SETTINGS_NAME, name)) {
        return true;
    }
    settings.ownPath.swap(settings.path);
    return settings.path.assign(settings.programFolder.text()) && settings.path.append(name.text()) &&
           settings.path.append(".ini");
}
#else
bool shareApplicationSettings(SettingsFile&, bool) { return true; }
#endif

bool openSettings(const char* programPath, SettingsFile& settings, WindowHandle owner) {
    if (!settingsDot(programPath)) return false;
    // Named from the program's own path in UTF-16: a program whose name the
    // code page cannot hold goes by its short name, which names no settings
    // file; the settings file goes by its own. One that no narrow path names
    // is not there, and is shown with the code page's default characters.
    bool named = getSettingsPath(settings.path);
    if ((!named && lastSystemError() != outsideCodePage) || !directoryOfPath(programPath, settings.programFolder) ||
        !shareApplicationSettings(settings, named)) {
        reportOutOfMemory(owner);
        return false;
    }
    // A drive's root keeps its backslash: "E:" alone would name the current
    // folder of drive E:.
    const char* folder = settings.programFolder.text();
    const char* colon = findLastChar(folder, ':');
    int length = settings.programFolder.length();
    if (length > 0 && !(colon && colon + 2 == folder + length)) settings.programFolder.truncate(length - 1);
    if (named || !settings.ownPath.empty()) {
        loadSettings(settings);
    } else {
        settings.readError = 2;
    }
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

const unsigned short* unitsOf(const String& text) { return reinterpret_cast<const unsigned short*>(text.text()); }

// A path value in UTF-16 with its variables replaced: so a variable's value
// and the rest of the path are narrowed together, once.
bool expandPath(const SettingsFile& settings, const ProfileValue& value, String& out) {
    return expandVariables(value.units, value.count, settings.programFolder.text(), out);
}

// The one step from the file's UTF-16 to the code page.
bool narrowValue(const SettingsFile& settings, const ProfileValue& value, ValueForm form, String& out) {
    if (form != pathValue) return utf16ToAnsiExactly(value.units, value.count, out);
    String expanded;
    if (!expandPath(settings, value, expanded)) return false;
    return narrowPaths(unitsOf(expanded), expanded.length() / 2, out);
}

}  // namespace

bool settingValue(const SettingsFile& settings, const char* section, const char* key, String& out,
                  ValueForm form) {
    ProfileValue value;
    return findSetting(settings, section, key, value, form == quotedValue) &&
           narrowValue(settings, value, form, out);
}

bool writtenValue(const SettingsFile& settings, const char* section, const char* key, String& out) {
    ProfileValue value;
    return findSetting(settings, section, key, value) && utf16ToAnsi(value.units, value.count, out);
}

namespace {

const char unreadableText[] = "Cannot read %s from INI file: too long, or out of memory.\n";

}  // namespace

namespace {

// Appends the entries of count UTF-16 units separated by ';' to items.
bool splitPathEntries(const unsigned short* units, int count, StringList& items) {
    for (int start = 0, end = 0; end <= count; ++end) {
        if (end < count && units[end] != ';') continue;
        if (!items.append(reinterpret_cast<const char*>(units + start), 2 * (end - start))) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool describeOutsideCodePage(const unsigned short* units, int count, ItemSplit split, String& out) {
    StringList items;
    const unsigned short* end = units + count;
    if (split == optionWords   ? !splitArguments(units, end, items)
        : split == pathEntries ? !splitPathEntries(units, count, items)
                               : !items.append(reinterpret_cast<const char*>(units), 2 * count)) {
        return false;
    }
    for (int i = 0; i < items.count(); ++i) {
        const unsigned short* item = reinterpret_cast<const unsigned short*>(items.at(i));
        int length = items.lengthAt(i) / 2;
        for (int at = 0; at < length;) {
            // One character: a surrogate pair is one.
            int size = item[at] >= 0xD800 && item[at] < 0xDC00 && at + 1 < length ? 2 : 1;
            String narrow, shown, masked;
            if (utf16ToAnsiExactly(item + at, size, narrow)) {
                at += size;
                continue;
            }
            if (lastSystemError() != outsideCodePage) return false;
            unsigned code = size == 2 ? 0x10000 + ((item[at] - 0xD800u) << 10) + (item[at + 1] - 0xDC00u) : item[at];
            char digits[16];
            char* p = digits + sizeof digits;
            *--p = 0;
            for (int n = 0; n < 4 || code; ++n, code >>= 4) *--p = "0123456789ABCDEF"[code & 15];
            return utf16ToAnsi(item, length, shown) && maskSecrets(shown.text(), true, masked) && out.assign("U+") &&
                   out.append(p) && out.append(" in ") && out.append(masked.text());
        }
    }
    return out.assign("");
}

namespace {

// Tells the user that the value of key could not be taken, for the system
// error that says why. When it, or a variable in it, has characters that the
// code page cannot represent, that is what is said, naming the first such
// character and the option, path or value that holds it (units, split as
// split says), when given; else what otherwise says of key, or without
// otherwise that memory ran out.
bool refuseValue(WindowHandle owner, int error, const char* key, const char* otherwise,
                 const unsigned short* units = 0, int count = 0, ItemSplit split = wholeValue) {
    String detail, format;
    if (error == outsideCodePage) {
        if (units && describeOutsideCodePage(units, count, split, detail) && !detail.empty() &&
            format.assign(key) && format.append(" in INI file has characters outside the system's code page: %s.\n")) {
            notifyError(owner, format.text(), detail.text());
        } else {
            notifyError(owner, "%s in INI file has characters outside the system's code page.\n", key);
        }
    } else if (otherwise) {
        notifyError(owner, otherwise, key);
    } else {
        reportOutOfMemory(owner);
    }
    return false;
}

bool refuseValue(WindowHandle owner, const char* key, const char* otherwise) {
    return refuseValue(owner, lastSystemError(), key, otherwise);
}

// Refuses a value that narrowValue could not take, describing it: a path by
// its variables' values.
bool refuseRead(const SettingsFile& settings, const ProfileValue& value, ValueForm form, const char* key,
                WindowHandle owner) {
    int error = lastSystemError();
    if (form != pathValue) {
        return refuseValue(owner, error, key, unreadableText, value.units, value.count,
                           form == quotedValue ? optionWords : wholeValue);
    }
    String expanded;
    if (!expandPath(settings, value, expanded)) return refuseValue(owner, key, 0);
    return refuseValue(owner, error, key, unreadableText, unitsOf(expanded), expanded.length() / 2, pathEntries);
}

}  // namespace

bool readSetting(const SettingsFile& settings, const char* section, const char* key, String& out, WindowHandle owner,
                 ValueForm form) {
    ProfileValue value;
    if (!findSetting(settings, section, key, value, form == quotedValue)) {
        notifyError(owner, unreadableText, key);
        return false;
    }
    return narrowValue(settings, value, form, out) || refuseRead(settings, value, form, key, owner);
}

namespace {

const char runtimeSection[] = "Java Runtime Environment";

}  // namespace

// The key, also in its messages.
#define TANDEM_WORKING_DIRECTORY "Working Directory"

bool enterWorkingDirectory(const SettingsFile& settings, WindowHandle owner) {
    static const char key[] = TANDEM_WORKING_DIRECTORY;
    String folder;
    if (!readSetting(settings, runtimeSection, key, folder, owner, pathValue)) return false;
    if (folder.empty()) return true;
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

// Appends value to list with its variables replaced. When a variable's value
// is outside the code page, tells the user, naming the option.
bool appendExpanded(StringList& list, const char* prefix, const char* value, const SettingsFile& settings,
                    WindowHandle owner) {
    String expanded;
    if (expanded.assign(prefix) && expandVariables(value, settings.programFolder.text(), expanded)) {
        trace("expanded", expanded.text());
        if (list.append(expanded.text(), expanded.length())) return true;
    }
    int error = lastSystemError();
    const char* key = launchKeys[parametersValue].key;
    if (error != outsideCodePage) return refuseValue(owner, error, key, 0);
    // The option with its variables replaced in UTF-16 holds the character.
    String written, wide;
    int length = static_cast<int>(strlen(value));
    if (!written.reserve(2 * length)) return refuseValue(owner, key, 0);
    int count = ansiToUtf16(value, length, reinterpret_cast<unsigned short*>(written.data()));
    if (!expandVariables(reinterpret_cast<const unsigned short*>(written.data()), count,
                         settings.programFolder.text(), wide)) {
        return refuseValue(owner, key, 0);
    }
    return refuseValue(owner, error, key, 0, reinterpret_cast<const unsigned short*>(wide.text()),
                       wide.length() / 2);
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
    // Only the jars count, by their names as written: a file that is no jar
    // may have any name. A jar that the code page cannot name comes by its
    // short name.
    String folder;
    StringList jars;
    if (!folder.assign(prefixLength ? prefix : ".", prefixLength ? prefixLength - 1 : 1) ||
        !listFiles(folder.text(), isJarName, jars)) {
        return false;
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
            // The option and its first character that the code page lacks.
            String detail, message;
            if (lastSystemError() != outsideCodePage ||
                !describeOutsideCodePage(line.units, line.count, wholeValue, detail) ||
                !message.assign("User VM Options file ") || !message.append(path) ||
                !message.append(" has characters outside the system's code page: ") ||
                !message.append(detail.text()) || !message.append(".\n")) {
                reportOutOfMemory(owner);
            } else {
                notifyError(owner, "%s", message.text());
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

namespace {

// Names each class path entry that is not there in the trace; only while
// tracing, which alone pays for the looks.
void traceMissingEntries(const char* classPath) {
    String entry;
    for (const char* cursor = classPath; tracing() && cursor && nextEntry(cursor, ';', entry);) {
        if (!entry.empty() && !fileExists(entry.text())) trace("class path entry not found", entry.text());
    }
}

}  // namespace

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
        // A path as written, before its variables were replaced; the options
        // masked word by word, as they will be split.
        String written;
        if (row.form == pathValue && writtenValue(settings, row.section, row.key, written)) {
            trace(row.key, written.text());
        } else if (i == parametersValue) {
            traceWords(row.key, values[i].text());
        } else {
            trace(row.key, values[i].text());
        }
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

    // The paths have their variables replaced already; the options have
    // theirs replaced after the split, so that a folder with spaces stays
    // inside its option.
    if (classPath) {
        String option;
        if (!option.assign(classPathOption) || !expandClassPath(values[classPathValue].text(), option)) {
            return refuseValue(owner, launchKeys[classPathValue].key, 0);
        }
        trace("expanded", option.text());
        traceMissingEntries(option.text() + sizeof classPathOption - 1);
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
        if (!appendExpanded(out.vmOptions, prefix, parameters.at(i), settings, owner)) return false;
    }
    // The user's own options come last, so that theirs win.
    if (!values[userOptionsValue].empty() &&
        !appendUserOptions(values[userOptionsValue].text(), out.vmOptions, owner)) {
        return false;
    }
    out.errorLog.swap(values[errorLogValue]);
    out.fastStartFolder.swap(values[fastStartFolderValue]);
    out.fastStart = fastStartMode(values[fastStartValue]);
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
