#include "paths.h"

#include "../trace.h"
#include "code_page.h"
#include "win32.h"

namespace {

// The short form of a path in terminated UTF-16, narrowed exactly. False
// when the path has none (it does not exist, or memory runs out), or when
// that form is outside the code page too: a volume without short names gives
// the path back as it is.
bool narrowShortForm(const WCHAR* path, String& out) {
    DWORD size = GetShortPathNameW(path, 0, 0);
    String buffer;
    if (size == 0 || !buffer.reserve(static_cast<int>(size) * 2)) return false;
    DWORD length = GetShortPathNameW(path, reinterpret_cast<WCHAR*>(buffer.data()), size);
    return length != 0 && length < size && narrowExactly(units(buffer), static_cast<int>(length), out);
}

bool isSeparator(WCHAR unit) { return unit == '\\' || unit == '/'; }

}  // namespace

bool narrowPath(const unsigned short* text, int length, String& out) {
    const WCHAR* path = reinterpret_cast<const WCHAR*>(text);
    SetLastError(ERROR_SUCCESS);
    if (narrowExactly(path, length, out)) return true;
    if (GetLastError() != outsideCodePage) return false;
    // out holds the path for showing from here on. The path is copied once,
    // with room for its terminator; each folder of it is then ended in place.
    String whole, narrow, rest;
    if (!whole.reserve(length * 2 + 1)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    WCHAR* copy = reinterpret_cast<WCHAR*>(whole.data());
    memcpy(copy, path, static_cast<size_t>(length) * 2);
    copy[length] = 0;
    // The longest folder that exists, from the end: its short form, then the
    // rest as written. A shorter one would leave more of the path as written.
    bool named = false;
    for (int end = length; end > 0; --end) {
        if (!isSeparator(copy[end - 1])) continue;
        WCHAR kept = copy[end];
        copy[end] = 0;
        bool exists = narrowShortForm(copy, narrow);
        copy[end] = kept;
        if (!exists) continue;
        named = narrowExactly(path + end, length - end, rest) && narrow.append(rest.text(), rest.length());
        break;
    }
    // Else the whole path, whose own name the code page lacks.
    if (!named && !narrowShortForm(copy, narrow)) {
        SetLastError(outsideCodePage);
        return false;
    }
    String line;
    if (tracing() && line.assign("short form of ") && line.append(out.text())) trace(line.text(), narrow.text());
    out.swap(narrow);
    return true;
}

bool narrowFilePath(const unsigned short* text, int length, String& out) {
    const WCHAR* path = reinterpret_cast<const WCHAR*>(text);
    int folder = length;
    while (folder > 0 && path[folder - 1] != '\\') --folder;
    String narrow, name, whole;
    if (!narrowPath(text, folder, narrow)) return false;
    if (!narrowExactly(path + folder, length - folder, name)) {
        if (GetLastError() != outsideCodePage) return false;
        // The file's own short name, from its entry in its folder.
        WIN32_FIND_DATAW found;
        if (!whole.reserve(length * 2 + 1)) return false;
        memcpy(whole.data(), path, static_cast<size_t>(length) * 2);
        reinterpret_cast<WCHAR*>(whole.data())[length] = 0;
        HANDLE search = FindFirstFileW(units(whole), &found);
        if (search == INVALID_HANDLE_VALUE) {
            SetLastError(outsideCodePage);
            return false;
        }
        FindClose(search);
        if (!found.cAlternateFileName[0] ||
            !narrowExactly(found.cAlternateFileName, lstrlenW(found.cAlternateFileName), name)) {
            SetLastError(outsideCodePage);
            return false;
        }
    }
    if (!narrow.append(name.text(), name.length())) return false;
    out.swap(narrow);
    return true;
}

bool longFormFits(const char* path, String& shown) {
    shown.clear();
    String wide, buffer, narrow;
    if (!widen(path, wide)) return false;
    DWORD size = GetLongPathNameW(units(wide), 0, 0);
    if (size == 0 || !buffer.reserve(static_cast<int>(size) * 2)) return false;
    DWORD length = GetLongPathNameW(units(wide), reinterpret_cast<WCHAR*>(buffer.data()), size);
    if (length == 0 || length >= size) return false;
    if (narrowExactly(units(buffer), static_cast<int>(length), narrow)) return true;
    shown.swap(narrow);
    return false;
}

bool narrowPaths(const unsigned short* value, int count, String& out) {
    String paths, path;
    for (int start = 0;;) {
        int end = start;
        while (end < count && value[end] != ';') ++end;
        if (!narrowPath(value + start, end - start, path) ||
            !paths.append(path.text(), path.length())) {
            return false;
        }
        if (end == count) break;
        if (!paths.append(';')) return false;
        start = end + 1;
    }
    out.swap(paths);
    return true;
}

const char folderSeparator = '\\';
const char pathListSeparator = ';';
const char programSuffix[] = ".exe";

bool searchFile(const char* name, char* buffer, int size) {
    DWORD length = SearchPathA(0, name, 0, static_cast<DWORD>(size), buffer, 0);
    return length != 0 && length < static_cast<DWORD>(size);
}
