#include "platform.h"

#include <windows.h>

#include "program.h"
#include "trace.h"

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

namespace {

const WCHAR* units(const String& text) { return reinterpret_cast<const WCHAR*>(text.text()); }

// text in UTF-16, with its terminating zero, in the bytes of out.
bool widen(const char* text, String& out) {
    int length = static_cast<int>(strlen(text));
    if (!out.reserve(length * 2 + 1)) return false;
    int count = ansiToUtf16(text, length, reinterpret_cast<unsigned short*>(out.data()));
    out.setLength(count * 2);
    out.data()[count * 2 + 1] = 0;
    return true;
}

// Converts count UTF-16 units to ANSI text in out, without best-fit
// look-alikes: a character outside the code page would otherwise come back as
// another one, and a path with it would name another file. out must not hold
// wide. False when memory runs out (out is then unchanged); or when a
// character has no exact counterpart, with the last system error
// outsideCodePage and, for showing, the text in out with the code page's
// default character for each such one.
bool narrowExactly(const WCHAR* wide, int count, String& out) {
    // A UTF-8 code page represents every character, and takes neither the
    // flag nor the check.
    BOOL lost = FALSE;
    bool utf8 = GetACP() == CP_UTF8;
    // At most three bytes a unit (in UTF-8), and a size that cannot wrap.
    if (count > 0x7FFFFFFF / 3) return false;
    int size = count * 3;
    if (!out.reserve(size)) return false;
    out.setLength(count > 0 ? WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, count, out.data(),
                                                  size, 0, utf8 ? 0 : &lost)
                            : 0);
    if (lost) SetLastError(outsideCodePage);
    return !lost;
}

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

bool getModulePath(String& out, WindowHandle owner) {
    // Read in UTF-16, whole, then narrowed.
    const DWORD capacity = 32768;
    String wide, path, name;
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
    // The folder as a path, in its short form where it needs one; the file
    // name as written, since the settings file is named after it (its short
    // form would name another settings file).
    int folder = static_cast<int>(length);
    while (folder > 0 && widePath[folder - 1] != '\\') --folder;
    if (narrowPath(reinterpret_cast<const unsigned short*>(widePath), folder, path) &&
        narrowExactly(widePath + folder, static_cast<int>(length) - folder, name)) {
        if (path.append(name.text(), name.length())) {
            out.swap(path);
            return true;
        }
    } else if (lastSystemError() == outsideCodePage &&
               utf16ToAnsi(reinterpret_cast<const unsigned short*>(widePath), static_cast<int>(length), path)) {
        notifyError(owner,
                    "Path %s has characters outside the system's code page: move the program, or change the "
                    "language for non-Unicode programs.\n",
                    path.text());
        return false;
    }
    reportOutOfMemory(owner);
    return false;
}

const unsigned short* processCommandLine() { return reinterpret_cast<const unsigned short*>(GetCommandLineW()); }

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

bool environmentVariable(const char* name, String& out) {
    SetLastError(ERROR_SUCCESS);
    String wideName, value;
    if (!widen(name, wideName)) return false;
    DWORD size = GetEnvironmentVariableW(units(wideName), 0, 0);
    if (size == 0 || !value.reserve(static_cast<int>(size) * 2)) return false;
    DWORD length = GetEnvironmentVariableW(units(wideName), reinterpret_cast<WCHAR*>(value.data()), size);
    return length != 0 && length < size &&
           narrowPath(reinterpret_cast<const unsigned short*>(value.text()), static_cast<int>(length), out);
}

bool fileExists(const char* path) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path, &data);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

bool setCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool searchFile(const char* name, char* buffer, int size) {
    DWORD length = SearchPathA(0, name, 0, static_cast<DWORD>(size), buffer, 0);
    return length != 0 && length < static_cast<DWORD>(size);
}

namespace {

HANDLE openToRead(const char* path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, 0);
}

// Up to count bytes from the file's current position into out.
bool readUpTo(HANDLE file, DWORD count, String& out) {
    String bytes;
    DWORD read = 0;
    if (!bytes.reserve(static_cast<int>(count))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (!ReadFile(file, bytes.data(), count, &read, 0)) return false;
    bytes.setLength(static_cast<int>(read));
    out.swap(bytes);
    return true;
}

}  // namespace

bool readFileStart(const char* path, int limit, String& out) {
    FileHandle file(openToRead(path));
    return file.get() != INVALID_HANDLE_VALUE && readUpTo(file.get(), static_cast<DWORD>(limit), out);
}

bool readWholeFile(const char* path, int limit, String& out) {
    FileHandle file(openToRead(path));
    LARGE_INTEGER size;
    if (file.get() == INVALID_HANDLE_VALUE || !GetFileSizeEx(file.get(), &size)) return false;
    if (size.QuadPart > limit) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    // A file that grew since its size was read is read as it was then.
    return readUpTo(file.get(), static_cast<DWORD>(size.QuadPart), out);
}

bool listFiles(const char* folder, StringList& names) {
    SetLastError(ERROR_SUCCESS);
    String pattern, widePattern, name;
    WIN32_FIND_DATAW found;
    if (!pattern.assign(folder) || !pattern.append("\\*") || !widen(pattern.text(), widePattern)) return false;
    HANDLE search = FindFirstFileW(units(widePattern), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool listed = true;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        listed = narrowExactly(found.cFileName, static_cast<int>(lstrlenW(found.cFileName)), name) &&
                 names.append(name.text(), name.length());
    } while (listed && FindNextFileW(search, &found));
    FindClose(search);
    return listed;
}

bool runOnNewThread(ThreadWork work, void* context, size_t stackSize) {
    // A new thread belongs to no COM apartment until it enters one, and the
    // launcher makes no multithreaded one that it would join by default.
    HANDLE thread = CreateThread(0, stackSize, work, context, STACK_SIZE_PARAM_IS_A_RESERVATION, 0);
    if (!thread) return false;
    waitForThread(thread);
    CloseHandle(thread);
    return true;
}

int lastSystemError() { return static_cast<int>(GetLastError()); }

int ansiToUtf16(const char* text, int length, unsigned short* out) {
    if (length <= 0) return 0;
    return MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<WCHAR*>(out), length);
}

int utf8ToUtf16(const char* text, int length, unsigned short* out) {
    if (length <= 0) return 0;
    return MultiByteToWideChar(CP_UTF8, 0, text, length, reinterpret_cast<WCHAR*>(out), length);
}

bool utf16ToAnsi(const unsigned short* units, int length, String& out) {
    // What the code page cannot show becomes its default character, never a
    // look-alike that would name another file or class.
    return narrowExactly(reinterpret_cast<const WCHAR*>(units), length, out) || lastSystemError() == outsideCodePage;
}

bool utf16ToAnsiExactly(const unsigned short* units, int count, String& out) {
    SetLastError(ERROR_SUCCESS);
    String narrow;
    if (!narrowExactly(reinterpret_cast<const WCHAR*>(units), count, narrow)) return false;
    out.swap(narrow);
    return true;
}

bool utf8ToAnsi(const char* text, String& out) {
    int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, 0, 0);
    String wide, narrow;
    if (count <= 0 || !wide.reserve(count * 2)) return false;
    WCHAR* buffer = reinterpret_cast<WCHAR*>(wide.data());
    MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, count);
    if (!narrowExactly(buffer, count - 1, narrow)) return false;
    out.swap(narrow);
    return true;
}

namespace {

// The VM's messages take the C library's formats, which only a C runtime
// knows all of: the universal one where it is (every Windows since 10), else
// the system's own. Looked for when the VM first says something.
typedef int(__cdecl* UniversalFormat)(unsigned long long, char*, size_t, const char*, void*, va_list);
typedef int(__cdecl* SystemFormat)(char*, size_t, const char*, va_list);

FARPROC systemFunction(const char* library, const char* name) {
    HMODULE module = GetModuleHandleA(library);
    if (!module) module = LoadLibraryExA(library, 0, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? GetProcAddress(module, name) : 0;
}

}  // namespace

int formatCMessage(char* buffer, int size, const char* format, va_list arguments) {
    if (size <= 0) return 0;
    buffer[0] = 0;
    int length = -1;
    // Standard snprintf behaviour: the result always ends with a zero, and
    // the length that the whole message needs is returned.
    const unsigned long long standardBehaviour = 2;
    FARPROC universal = systemFunction("ucrtbase.dll", "__stdio_common_vsprintf");
    if (universal) {
        length = reinterpret_cast<UniversalFormat>(reinterpret_cast<void*>(universal))(
            standardBehaviour, buffer, static_cast<size_t>(size), format, 0, arguments);
    } else if (FARPROC system = systemFunction("msvcrt.dll", "_vsnprintf")) {
        // Without room for all, it returns -1 and leaves the end
        // unterminated.
        length = reinterpret_cast<SystemFormat>(reinterpret_cast<void*>(system))(buffer, static_cast<size_t>(size - 1),
                                                                                 format, arguments);
        buffer[size - 1] = 0;
    }
    return length < 0 ? size : length;
}

int millisecondsSinceStart() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    GetSystemTimeAsFileTime(&kernel);
    // File times count 100 ns. In floating point, since the 32-bit programs
    // would otherwise take the 64-bit division from the compiler's library.
    double start = created.dwHighDateTime * 4294967296.0 + created.dwLowDateTime;
    double now = kernel.dwHighDateTime * 4294967296.0 + kernel.dwLowDateTime;
    return now > start ? static_cast<int>((now - start) / 10000) : 0;
}

namespace {

HANDLE openForAppending(const char* path) {
    return CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
}

// Creates every folder on the way to the file; those that exist, and the
// drive or share at the start, simply fail.
void makeFoldersFor(const char* path) {
    String folder;
    for (const char* p = path; *p; p = nextChar(p)) {
        if (*p == '\\' && p > path && folder.assign(path, static_cast<int>(p - path))) {
            CreateDirectoryA(folder.text(), 0);
        }
    }
}

}  // namespace

bool AppendFile::open(const char* path, bool makeFolder) {
    HANDLE file = openForAppending(path);
    if (file == INVALID_HANDLE_VALUE && makeFolder) {
        makeFoldersFor(path);
        file = openForAppending(path);
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    created_ = GetLastError() != ERROR_ALREADY_EXISTS;
    handle_ = file;
    HANDLE watch = ReOpenFile(file, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    watch_ = watch == INVALID_HANDLE_VALUE ? 0 : watch;
    return true;
}

bool AppendFile::write(const char* bytes, int length) const {
    DWORD written = 0;
    return handle_ && WriteFile(handle_, bytes, static_cast<DWORD>(length), &written, 0) &&
           written == static_cast<DWORD>(length);
}

long long AppendFile::size() const {
    LARGE_INTEGER size;
    return handle_ && GetFileSizeEx(handle_, &size) ? size.QuadPart : -1;
}

namespace {

// The C runtimes that a Java VM writes its crash report's name through, and
// that may be loaded before the error log is opened: they took the standard
// handles that the process had then for their descriptors 1 and 2.
const char* const cRuntimes[] = {"ucrtbase.dll", "msvcrt.dll"};

template <typename Function>
Function cRuntimeFunction(HMODULE runtime, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(runtime, name)));
}

}  // namespace

void AppendFile::becomeStandardOutput() {
    if (!handle_) return;
    // Programs that the application starts with its own output inherit it.
    SetHandleInformation(handle_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetStdHandle(STD_OUTPUT_HANDLE, handle_);
    SetStdHandle(STD_ERROR_HANDLE, handle_);
    for (int i = 0; i < 2; ++i) {
        HMODULE runtime = GetModuleHandleA(cRuntimes[i]);
        if (!runtime) continue;
        auto fromHandle = cRuntimeFunction<int(__cdecl*)(intptr_t, int)>(runtime, "_open_osfhandle");
        auto duplicate = cRuntimeFunction<int(__cdecl*)(int, int)>(runtime, "_dup2");
        auto close = cRuntimeFunction<CloseFunction>(runtime, "_close");
        HANDLE copy;
        if (!fromHandle || !duplicate || !close ||
            !DuplicateHandle(GetCurrentProcess(), handle_, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            continue;
        }
        // The descriptor owns the copy from here on; 0: binary, appending.
        int descriptor = fromHandle(reinterpret_cast<intptr_t>(copy), 0);
        if (descriptor < 0) {
            CloseHandle(copy);
            continue;
        }
        if (duplicate(descriptor, 1) == 0 && duplicate(descriptor, 2) == 0) closes_[i] = close;
        close(descriptor);
    }
}

void AppendFile::close(long long start, long long end) {
    if (!handle_) return;
    // Only this process's handles may be left to the file for the check
    // below: the C runtimes' copies go first, then the writes' own.
    for (CloseFunction close : closes_) {
        if (close) close(1), close(2);
    }
    CloseHandle(handle_);
    handle_ = 0;
    // A thread that still writes to the closed handle's value must not reach
    // the file through the handle opened next, which the system would give
    // that value: a handle of no file takes it first.
    CreateEventA(0, FALSE, FALSE, 0);
    // Opened without sharing anything: it fails while another process has
    // the file open for reading, writing or deleting.
    FileHandle alone(watch_ ? ReOpenFile(watch_, DELETE | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES, 0, 0)
                            : INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    if (alone.get() == INVALID_HANDLE_VALUE || !GetFileSizeEx(alone.get(), &size) || size.QuadPart != end) return;
    if (created_ && start == 0) {
        FILE_DISPOSITION_INFO remove = {TRUE};
        SetFileInformationByHandle(alone.get(), FileDispositionInfo, &remove, sizeof remove);
    } else if (start < end) {
        FILE_END_OF_FILE_INFO cut;
        cut.EndOfFile.QuadPart = start;
        SetFileInformationByHandle(alone.get(), FileEndOfFileInfo, &cut, sizeof cut);
    }
    CloseHandle(watch_);
    watch_ = 0;
}

int processId() { return static_cast<int>(GetCurrentProcessId()); }

bool appendLocalTime(String& out) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    // wsprintfA, from user32, would be the one import of the console
    // program beyond kernel32: the digits are written here.
    const WORD parts[] = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    const char separators[] = " -- ::";
    char* p = text;
    for (int i = 0; i < 6; ++i) {
        if (i) *p++ = separators[i];
        int digits = i ? 2 : 4;
        for (int d = digits - 1, value = parts[i]; d >= 0; --d, value /= 10) p[d] = static_cast<char>('0' + value % 10);
        p += digits;
    }
    return out.append(text, static_cast<int>(p - text));
}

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

bool writtenSinceStart(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA file;
    FILETIME created, exited, kernel, user;
    return GetFileAttributesExA(path, GetFileExInfoStandard, &file) &&
           GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) &&
           CompareFileTime(&file.ftLastWriteTime, &created) >= 0;
}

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
