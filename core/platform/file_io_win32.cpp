#include "file_io.h"

#include "../text.h"
#include "win32.h"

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

FileReader::~FileReader() {
    if (handle_) CloseHandle(handle_);
}

bool FileReader::open(const char* path) {
    // A folder is not opened without FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE file = openToRead(path);
    BY_HANDLE_FILE_INFORMATION information;
    if (file == INVALID_HANDLE_VALUE) return false;
    if (!GetFileInformationByHandle(file, &information)) {
        CloseHandle(file);
        return false;
    }
    handle_ = file;
    stamp_.size = static_cast<long long>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    stamp_.time = static_cast<long long>(information.ftLastWriteTime.dwHighDateTime) << 32 |
                  information.ftLastWriteTime.dwLowDateTime;
    stamp_.folder = false;
    return true;
}

bool FileReader::read(long long offset, int length, String& out) const {
    String bytes;
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!handle_ || offset < 0 || length < 0 || offset + length > stamp_.size || !bytes.reserve(length) ||
        (length > 0 && !ReadFile(handle_, bytes.data(), static_cast<DWORD>(length), &read, &at)) ||
        read != static_cast<DWORD>(length)) {
        return false;
    }
    bytes.setLength(length);
    out.swap(bytes);
    return true;
}

namespace {

HANDLE openForAppending(const char* path) {
    return CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
}

// Creates every folder on the way to the file; those that exist, and the
// drive or share at the start, simply fail. The length of the path of the
// first folder made, or 0 when none was.
int makeFoldersFor(const char* path) {
    String folder;
    int firstMade = 0;
    for (const char* p = path; *p; p = nextChar(p)) {
        if (*p == '\\' && p > path && folder.assign(path, static_cast<int>(p - path)) &&
            CreateDirectoryA(folder.text(), 0) && !firstMade) {
            firstMade = folder.length();
        }
    }
    return firstMade;
}

// Removes the folder and the folders above it as long as they are empty and
// longer than existingLength: those that makeFoldersFor made.
void removeMadeFolders(char* folder, int existingLength) {
    for (int length = static_cast<int>(strlen(folder)); length > existingLength;) {
        if (!RemoveDirectoryA(folder)) return;
        while (length > 0 && folder[length - 1] != '\\') --length;
        if (length > 0) --length;
        folder[length] = 0;
    }
}

}  // namespace

bool AppendFile::open(const char* path, bool makeFolder) {
    HANDLE file = openForAppending(path);
    int firstMade = 0;
    if (file == INVALID_HANDLE_VALUE && makeFolder && GetLastError() == ERROR_PATH_NOT_FOUND) {
        firstMade = makeFoldersFor(path);
        file = openForAppending(path);
    }
    if (file == INVALID_HANDLE_VALUE) {
        // The system gives a file that is being removed as one that may not
        // be opened, and neither are its attributes to be read: unlike a
        // file or folder that this user may not write.
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetLastError() == ERROR_ACCESS_DENIED && !GetFileAttributesExA(path, GetFileExInfoStandard, &data) &&
            GetLastError() == ERROR_ACCESS_DENIED) {
            SetLastError(ERROR_DELETE_PENDING);
        }
        return false;
    }
    String folder;
    if (firstMade && directoryOfPath(path, folder) && folder.length() > firstMade) {
        folder.truncate(folder.length() - 1);
        existingLength_ = firstMade - 1;
        while (existingLength_ > 0 && folder.text()[existingLength_] != '\\') --existingLength_;
        madeFolder_ = folder.release();
    }
    created_ = GetLastError() != ERROR_ALREADY_EXISTS;
    handle_ = file;
    HANDLE watch = ReOpenFile(file, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    watch_ = watch == INVALID_HANDLE_VALUE ? 0 : watch;
    return true;
}

bool AppendFile::write(const char* bytes, int length) const {
    // One write at a time in the process: Wine puts two threads' appends to
    // one handle at the same place, and one of them is lost.
    static SRWLOCK writing = SRWLOCK_INIT;
    AcquireSRWLockExclusive(&writing);
    DWORD written = 0;
    bool whole = handle_ && WriteFile(handle_, bytes, static_cast<DWORD>(length), &written, 0) &&
                 written == static_cast<DWORD>(length);
    ReleaseSRWLockExclusive(&writing);
    return whole;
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
        bool removed = SetFileInformationByHandle(alone.get(), FileDispositionInfo, &remove, sizeof remove);
        // The file goes when its last handle closes: the folders after it.
        CloseHandle(alone.release());
        CloseHandle(watch_);
        watch_ = 0;
        if (removed && madeFolder_) removeMadeFolders(madeFolder_, existingLength_);
        return;
    } else if (start < end) {
        FILE_END_OF_FILE_INFO cut;
        cut.EndOfFile.QuadPart = start;
        SetFileInformationByHandle(alone.get(), FileEndOfFileInfo, &cut, sizeof cut);
    }
    CloseHandle(watch_);
    watch_ = 0;
}
