#include "platform.h"

#include <windows.h>

bool isLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

bool getModulePath(String& out, WindowHandle owner) {
    // Paths longer than MAX_PATH exist; read again into a larger buffer until
    // the whole path fits, so that it is never used cut short.
    String path;
    for (DWORD size = MAX_PATH; size <= 32768 * 2; size *= 2) {
        if (!path.reserve(static_cast<int>(size))) {
            reportOutOfMemory(owner);
            return false;
        }
        DWORD length = GetModuleFileNameA(0, path.data(), size);
        if (length == 0) break;
        if (length < size) {
            path.setLength(static_cast<int>(length));
            out.swap(path);
            return true;
        }
    }
    notifyError(owner, "Windows exception: %s (errno = %d).\n", "failed to get the module path",
                static_cast<int>(GetLastError()));
    return false;
}

const char* processCommandLine() { return GetCommandLineA(); }

bool readProfileString(const char* path, const char* section, const char* key, String& out) {
    String value;
    for (DWORD size = 256;; size *= 2) {
        if (!value.reserve(static_cast<int>(size))) return false;
        DWORD length = GetPrivateProfileStringA(section, key, "", value.data(), size, path);
        if (length != size - 1) {
            value.setLength(static_cast<int>(length));
            out.swap(value);
            return true;
        }
    }
}

bool fileExists(const char* path) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path, &data);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

bool RegistryKey::openLocalMachine(const char* path) {
    close();
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    handle_ = key;
    return true;
}

bool RegistryKey::readString(const char* name, String& out) const {
    if (!handle_) return false;
    HKEY key = static_cast<HKEY>(handle_);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, 0, &type, 0, &size) != ERROR_SUCCESS || size == 0) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    String value;
    // One byte more than the data, so that data stored without its
    // terminating zero is still read as a whole, terminated text.
    if (!value.reserve(static_cast<int>(size))) return false;
    DWORD read = size;
    if (RegQueryValueExA(key, name, 0, &type, reinterpret_cast<BYTE*>(value.data()), &read) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || read > size) {
        return false;
    }
    int length = 0;
    while (length < static_cast<int>(read) && value.data()[length] != 0) ++length;
    value.setLength(length);
    out.swap(value);
    return true;
}

bool RegistryKey::subkeyNames(StringList& names) const {
    if (!handle_) return true;
    HKEY key = static_cast<HKEY>(handle_);
    char name[MAX_PATH];
    for (DWORD index = 0;; ++index) {
        DWORD length = MAX_PATH;
        if (RegEnumKeyExA(key, index, name, &length, 0, 0, 0, 0) != ERROR_SUCCESS) return true;
        if (!names.append(name, static_cast<int>(length))) return false;
    }
}

void RegistryKey::close() {
    if (handle_) {
        RegCloseKey(static_cast<HKEY>(handle_));
        handle_ = 0;
    }
}
