#include "registry.h"

#include "paths.h"
#include "win32.h"

namespace {

// The registry functions, from advapi32, which is loaded when the registry is
// first read: a launch with a private runtime never needs it, and every
// start that maps no DLL it does not use is a little faster.
struct RegistryFunctions {
    LONG(WINAPI* open)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
    LONG(WINAPI* query)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    LONG(WINAPI* enumerate)(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPSTR, LPDWORD, PFILETIME);
    LONG(WINAPI* close)(HKEY);
};

RegistryFunctions registry;

bool loadRegistry() {
    if (registry.close) return true;
    // advapi32 is one of the system's known DLLs: it is never looked for in
    // the program's or the current folder.
    HMODULE advapi = LoadLibraryA("advapi32.dll");
    if (!advapi) return false;
    struct Import {
        FARPROC* slot;
        const char* name;
    };
    static const Import imports[] = {
        {reinterpret_cast<FARPROC*>(&registry.open), "RegOpenKeyExA"},
        {reinterpret_cast<FARPROC*>(&registry.query), "RegQueryValueExW"},
        {reinterpret_cast<FARPROC*>(&registry.enumerate), "RegEnumKeyExA"},
        {reinterpret_cast<FARPROC*>(&registry.close), "RegCloseKey"},
    };
    for (const Import& import : imports) {
        if (!(*import.slot = GetProcAddress(advapi, import.name))) return false;
    }
    return true;
}

}  // namespace

bool RegistryKey::open(RegistryRoot root, const char* path) {
    // A key that cannot be opened is no value outside the code page (the
    // registry's functions return their error, and leave the last one).
    SetLastError(ERROR_SUCCESS);
    close();
    HKEY key;
    if (!loadRegistry() ||
        registry.open(root == currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) !=
            ERROR_SUCCESS) {
        return false;
    }
    handle_ = key;
    return true;
}

bool RegistryKey::readString(const char* name, String& out) const {
    // Read in UTF-16, and narrowed as a path: a folder outside the code page
    // is named by its short form, never with look-alikes.
    SetLastError(ERROR_SUCCESS);
    String wideName;
    if (!handle_ || !widen(name, wideName)) return false;
    HKEY key = static_cast<HKEY>(handle_);
    DWORD type = 0;
    DWORD size = 0;
    // The type is checked once the data is read (it may change between the
    // two calls).
    if (registry.query(key, units(wideName), 0, &type, 0, &size) != ERROR_SUCCESS || size == 0) return false;
    String value;
    // A unit more than the data, so that data stored without its
    // terminating zero is still read as a whole, terminated text.
    if (!value.reserve(static_cast<int>(size) + 2)) return false;
    DWORD read = size;
    if (registry.query(key, units(wideName), 0, &type, reinterpret_cast<BYTE*>(value.data()), &read) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || read > size) {
        return false;
    }
    const WCHAR* text = units(value);
    int length = 0;
    while (length < static_cast<int>(read / 2) && text[length] != 0) ++length;
    return narrowPath(reinterpret_cast<const unsigned short*>(text), length, out);
}

bool RegistryKey::subkeyNames(StringList& names) const {
    if (!handle_) return true;
    HKEY key = static_cast<HKEY>(handle_);
    char name[MAX_PATH];
    for (DWORD index = 0;; ++index) {
        DWORD length = MAX_PATH;
        LONG result = registry.enumerate(key, index, name, &length, 0, 0, 0, 0);
        // A name of more than MAX_PATH bytes (255 double-byte characters can
        // be) is no runtime's version: pass it over and go on.
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) return true;
        if (!names.append(name, static_cast<int>(length))) return false;
    }
}

void RegistryKey::close() {
    if (handle_) {
        registry.close(static_cast<HKEY>(handle_));
        handle_ = 0;
    }
}
