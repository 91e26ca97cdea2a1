#include "file_find.h"

#include "code_page.h"
#include "win32.h"

bool fileExists(const char* path) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path, &data);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

bool fileStamp(const char* path, FileStamp& out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    out.size = static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    out.time = static_cast<long long>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    out.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

bool listFiles(const char* folder, NameFilter wanted, StringList& names) {
    SetLastError(ERROR_SUCCESS);
    String pattern, widePattern, name;
    WIN32_FIND_DATAW found;
    if (!pattern.assign(folder) || !pattern.append("\\*") || !widen(pattern.text(), widePattern)) return false;
    HANDLE search = FindFirstFileW(units(widePattern), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool listed = true;
    do {
        int length = lstrlenW(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !wanted(reinterpret_cast<const unsigned short*>(found.cFileName), length)) {
            continue;
        }
        // The short name, when there is one, names the same file.
        listed = (narrowExactly(found.cFileName, length, name) ||
                  (GetLastError() == outsideCodePage && found.cAlternateFileName[0] &&
                   narrowExactly(found.cAlternateFileName, lstrlenW(found.cAlternateFileName), name))) &&
                 names.append(name.text(), name.length());
    } while (listed && FindNextFileW(search, &found));
    FindClose(search);
    return listed;
}

bool holdsFolder(const char* folder) {
    String pattern;
    WIN32_FIND_DATAA found;
    if (!pattern.assign(folder) || !pattern.append("\\*")) return false;
    HANDLE search = FindFirstFileA(pattern.text(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool holds = false;
    do {
        const char* name = found.cFileName;
        bool self = name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
        holds = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !self;
    } while (!holds && FindNextFileA(search, &found));
    FindClose(search);
    return holds;
}

bool writtenSinceStart(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA file;
    FILETIME created, exited, kernel, user;
    return GetFileAttributesExA(path, GetFileExInfoStandard, &file) &&
           GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) &&
           CompareFileTime(&file.ftLastWriteTime, &created) >= 0;
}
