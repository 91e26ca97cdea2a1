#include "platform.h"

#include <windows.h>

bool isLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

namespace {

// Owns a file handle opened for reading.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The registry functions, from advapi32, which is loaded when the registry is
// first read: a launch with a private runtime never needs it, and every
// start that maps no DLL it does not use is a little faster.
struct RegistryFunctions {
    LONG(WINAPI* open)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
    LONG(WINAPI* query)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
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
    const Import imports[] = {
        {reinterpret_cast<FARPROC*>(&registry.open), "RegOpenKeyExA"},
        {reinterpret_cast<FARPROC*>(&registry.query), "RegQueryValueExA"},
        {reinterpret_cast<FARPROC*>(&registry.enumerate), "RegEnumKeyExA"},
        {reinterpret_cast<FARPROC*>(&registry.close), "RegCloseKey"},
    };
    for (const Import& import : imports) {
        if (!(*import.slot = GetProcAddress(advapi, import.name))) return false;
    }
    return true;
}

}  // namespace

bool getModulePath(String& out, WindowHandle owner) {
    // Read in UTF-16, whole, then converted with the ANSI code page without
    // best-fit look-alikes: a path that the code page cannot represent would
    // otherwise reach us with '?' or look-alikes in it and name another file.
    const DWORD capacity = 32768;
    String wide, path;
    if (!wide.reserve(capacity * sizeof(WCHAR))) {
        reportOutOfMemory(owner);
        return false;
    }
    WCHAR* widePath = reinterpret_cast<WCHAR*>(wide.data());
    DWORD length = GetModuleFileNameW(0, widePath, capacity);
    if (length == 0 || length >= capacity) {
        notifyError(owner, "Windows exception: %s (errno = %d).\n", "failed to get the module path",
                    static_cast<int>(GetLastError()));
        return false;
    }
    // A UTF-8 code page represents every path, and takes neither the flag
    // nor the check.
    BOOL lost = FALSE;
    bool utf8 = GetACP() == CP_UTF8;
    DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int size = static_cast<int>(length) * 3;
    if (!path.reserve(size)) {
        reportOutOfMemory(owner);
        return false;
    }
    path.setLength(WideCharToMultiByte(CP_ACP, flags, widePath, static_cast<int>(length), path.data(), size, 0,
                                       utf8 ? 0 : &lost));
    if (lost) {
        notifyError(owner,
                    "Path %s has characters outside the system's code page: move the program, or change the "
                    "language for non-Unicode programs.\n",
                    path.text());
        return false;
    }
    out.swap(path);
    return true;
}

const char* processCommandLine() { return GetCommandLineA(); }

bool readProfileString(const char* path, const char* section, const char* key, String& out) {
    // The buffer doubles until the value fits. Past this size a value is
    // refused rather than read in part, and the size never overflows.
    const DWORD largest = 1u << 24;
    String value;
    for (DWORD size = 256; size <= largest; size *= 2) {
        if (!value.reserve(static_cast<int>(size))) return false;
        DWORD length = GetPrivateProfileStringA(section, key, "", value.data(), size, path);
        if (length != size - 1) {
            value.setLength(static_cast<int>(length));
            out.swap(value);
            return true;
        }
    }
    return false;
}

bool environmentVariable(const char* name, String& out) {
    DWORD size = GetEnvironmentVariableA(name, 0, 0);
    String value;
    if (size == 0 || !value.reserve(static_cast<int>(size))) return false;
    DWORD length = GetEnvironmentVariableA(name, value.data(), size);
    if (length == 0 || length >= size) return false;
    value.setLength(static_cast<int>(length));
    out.swap(value);
    return true;
}

bool fileExists(const char* path) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path, &data);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

bool searchFile(const char* name, char* buffer, int size) {
    DWORD length = SearchPathA(0, name, 0, static_cast<DWORD>(size), buffer, 0);
    return length != 0 && length < static_cast<DWORD>(size);
}

bool readFileStart(const char* path, int limit, String& out) {
    FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0));
    String bytes;
    DWORD read = 0;
    if (file.get() == INVALID_HANDLE_VALUE || !bytes.reserve(limit) ||
        !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(limit), &read, 0)) {
        return false;
    }
    bytes.setLength(static_cast<int>(read));
    out.swap(bytes);
    return true;
}

int lastSystemError() { return static_cast<int>(GetLastError()); }

int ansiToUtf16(const char* text, int length, unsigned short* out) {
    if (length <= 0) return 0;
    return MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<WCHAR*>(out), length);
}

const char folderSeparator = '\\';
const char pathListSeparator = ';';
const char programSuffix[] = ".exe";

bool fileStamp(const char* path, FileStamp& out) {
    // The file's entry in its folder: FindFirstFile, which the launcher
    // imports already, tells what GetFileAttributesEx would.
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path, &data);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    out.size = static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    out.time = static_cast<long long>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    out.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

bool makeFolder(const char* path) { return CreateDirectoryA(path, 0) || GetLastError() == ERROR_ALREADY_EXISTS; }

bool listFolder(const char* folder, const char* prefix, StringList& names) {
    String pattern;
    if (!pattern.assign(folder) || !pattern.append('\\') || !pattern.append(prefix) || !pattern.append('*')) {
        return false;
    }
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.text(), &data);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool appended = true;
    do {
        appended = names.append(data.cFileName);
    } while (appended && FindNextFileA(search, &data));
    FindClose(search);
    return appended;
}

bool renameFile(const char* from, const char* to) { return MoveFileA(from, to) != 0; }

bool deleteFile(const char* path) {
    // The VM writes its archives read-only. Deleted when closed, through the
    // file functions that the launcher imports already.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE, 0);
    return file != INVALID_HANDLE_VALUE && CloseHandle(file);
}

namespace {

SECURITY_ATTRIBUTES inherited = {sizeof(SECURITY_ATTRIBUTES), 0, TRUE};

// Appends argument quoted as the C runtime's command line parser (and the
// java program's) reads it back: backslashes count only before a quote.
bool appendQuoted(String& line, const char* argument) {
    bool whole = line.append('"');
    int backslashes = 0;
    for (const char* p = argument; whole; p = nextChar(p)) {
        if (*p == '\\') {
            ++backslashes;
        } else {
            // Before a quote of the text, or the closing one, each backslash
            // is doubled.
            if (*p == '"' || !*p) {
                while (whole && backslashes-- > 0) whole = line.append('\\');
                if (*p) whole = whole && line.append('\\');
            }
            backslashes = 0;
        }
        if (!*p) break;
        whole = whole && line.append(p, static_cast<int>(nextChar(p) - p));
    }
    return whole && line.append('"');
}

}  // namespace

bool holdLock(const char* path) {
    // Never closed: the system closes it when the last process holding it
    // ends, however it ends, and then deletes the file.
    return CreateFileA(path, GENERIC_WRITE, 0, &inherited, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, 0) != INVALID_HANDLE_VALUE;
}

bool startProgram(const StringList& arguments) {
    String line;
    for (int i = 0; i < arguments.count(); ++i) {
        if ((i > 0 && !line.append(' ')) || !appendQuoted(line, arguments.at(i))) return false;
    }
    HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              OPEN_EXISTING, 0, 0);
    if (null == INVALID_HANDLE_VALUE) return false;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
    PROCESS_INFORMATION process;
    // Handles are inherited so that the program holds the lock as long as it
    // runs; its own console has no window.
    bool started = CreateProcessA(arguments.at(0), line.data(), 0, 0, TRUE,
                                  CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS, 0, 0, &startup, &process) != 0;
    CloseHandle(null);
    if (started) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return started;
}

bool RegistryKey::open(RegistryRoot root, const char* path) {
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
    if (!handle_) return false;
    HKEY key = static_cast<HKEY>(handle_);
    DWORD type = 0;
    DWORD size = 0;
    // The type is checked once the data is read (it may change between the
    // two calls).
    if (registry.query(key, name, 0, &type, 0, &size) != ERROR_SUCCESS || size == 0) return false;
    String value;
    // One byte more than the data, so that data stored without its
    // terminating zero is still read as a whole, terminated text.
    if (!value.reserve(static_cast<int>(size))) return false;
    DWORD read = size;
    if (registry.query(key, name, 0, &type, reinterpret_cast<BYTE*>(value.data()), &read) != ERROR_SUCCESS ||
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
