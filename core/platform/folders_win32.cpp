#include "folders.h"

#include "win32.h"

bool makeFolder(const char* path) { return CreateDirectoryA(path, 0) || GetLastError() == ERROR_ALREADY_EXISTS; }

bool renameFile(const char* from, const char* to) { return MoveFileExA(from, to, 0) != 0; }

bool deleteFile(const char* path) {
    // The VM writes its archives read-only.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path) != 0;
}

bool setCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool currentFolder(String& out) {
    char folder[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
    return length && length < MAX_PATH && out.assign(folder, static_cast<int>(length)) &&
           (folder[length - 1] == '\\' || out.append('\\'));
}

bool temporaryFolder(String& out) {
    char folder[MAX_PATH + 1];
    DWORD length = GetTempPathA(MAX_PATH + 1, folder);
    return length && length <= MAX_PATH && out.assign(folder, static_cast<int>(length));
}
