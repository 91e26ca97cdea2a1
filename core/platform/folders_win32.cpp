#include "folders.h"

#include "win32.h"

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
