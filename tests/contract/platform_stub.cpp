// The platform layer of the contract launcher: only what a launch from a
// filled-in JavaLauncher and fast start touch does real work, over POSIX.
// Failures are printed the way the console program prints them, so that the
// test can compare exact bytes.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>
#include <limits.h>

#include "error_report.h"
#include "java_launcher.h"
#include "jvm.h"
#include "platform.h"
#include "program.h"

namespace {

void printError(const char* message) {
    // Standard output is a pipe in the test: flush at once, as the console
    // program's unbuffered writes would, so that nothing is lost when the VM
    // ends the process.
    fputs("Error: ", stdout);
    fputs(message, stdout);
    fputs(" \n", stdout);
    fflush(stdout);
}

}  // namespace

bool isLeadByte(unsigned char) { return false; }

// Set by the contract launcher when it stands in for the windowed program,
// whose boxes it prints instead.
bool contractWindowed = false;

void showError(WindowHandle, const char* message) {
    if (!contractWindowed) {
        printError(message);
        return;
    }
    fputs("Box: ", stdout);
    fputs(message, stdout);
    fputs("\n", stdout);
    fflush(stdout);
}

bool vmOutputReachesUser() { return !contractWindowed; }

// The launch record arrives filled in: settings, command line and runtime
// discovery are never consulted, so these only have to exist.
bool getModulePath(String&, WindowHandle owner) {
    notifyError(owner, "Windows exception: %s (errno = %d).\n", "failed to get the module path", 0);
    return false;
}

const unsigned short* processCommandLine() {
    static const unsigned short none[] = {0};
    return none;
}

bool readWholeFile(const char* path, int limit, String& out) {
    int file = open(path, O_RDONLY | O_CLOEXEC);
    struct stat status;
    String bytes;
    bool whole = file >= 0 && fstat(file, &status) == 0 && status.st_size <= limit &&
                 bytes.reserve(static_cast<int>(status.st_size)) &&
                 read(file, bytes.data(), static_cast<size_t>(status.st_size)) == status.st_size;
    if (file >= 0) close(file);
    if (!whole) return false;
    bytes.setLength(static_cast<int>(status.st_size));
    out.swap(bytes);
    return true;
}

// Names are taken as Latin-1 for the filter.
bool listFiles(const char* folder, NameFilter wanted, StringList& names) {
    DIR* entries = opendir(folder);
    if (!entries) return true;
    bool appended = true;
    while (struct dirent* entry = readdir(entries)) {
        unsigned short units[256];
        int length = 0;
        for (const char* p = entry->d_name; *p && length < 256; ++p) units[length++] = static_cast<unsigned char>(*p);
        if (entry->d_type != DT_DIR && wanted(units, length) && !(appended = names.append(entry->d_name))) break;
    }
    closedir(entries);
    return appended;
}

bool holdsFolder(const char* folder) {
    DIR* entries = opendir(folder);
    if (!entries) return false;
    bool holds = false;
    while (struct dirent* entry = readdir(entries)) {
        if (entry->d_type == DT_DIR && strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
            holds = true;
            break;
        }
    }
    closedir(entries);
    return holds;
}

bool fileExists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
}

bool setCurrentFolder(const char*) { return false; }

bool getSettingsPath(String&) { return false; }
bool environmentValue(const char*, String&) { return false; }
bool longFormFits(const char*, String& shown) {
    shown.clear();
    return true;
}

bool environmentVariable(const char* name, String& out) {
    const char* value = getenv(name);
    return value && *value && out.assign(value);
}

bool readFileStart(const char* path, int limit, String& out) {
    int file = open(path, O_RDONLY | O_CLOEXEC);
    String bytes;
    if (file < 0 || !bytes.reserve(limit)) {
        if (file >= 0) close(file);
        return false;
    }
    ssize_t count = read(file, bytes.data(), static_cast<size_t>(limit));
    close(file);
    if (count < 0) return false;
    bytes.setLength(static_cast<int>(count));
    out.swap(bytes);
    return true;
}

namespace {

// What lastSystemError says: no file is there (ERROR_FILE_NOT_FOUND), but
// after a lock that another process holds (ERROR_SHARING_VIOLATION).
int systemError = 2;

}  // namespace

int lastSystemError() { return systemError; }

const char folderSeparator = '/';
const char pathListSeparator = ':';
const char programSuffix[] = "";

bool fileStamp(const char* path, FileStamp& out) {
    struct stat status;
    if (stat(path, &status) != 0) return false;
    out.size = status.st_size;
    out.time = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    out.folder = S_ISDIR(status.st_mode);
    return true;
}

bool makeFolder(const char* path) { return mkdir(path, 0777) == 0 || errno == EEXIST; }

bool makePrivateFolder(const char* path) { return mkdir(path, 0700) == 0 || errno == EEXIST; }

// The user's own, and nobody else may write it.
bool onlyUserMayWrite(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && status.st_uid == getuid() && !(status.st_mode & (S_IWGRP | S_IWOTH));
}

// TANDEM_FREE_BYTES stands for a volume that is nearly full.
bool freeSpace(const char* folder, long long& bytes) {
    const char* stated = getenv("TANDEM_FREE_BYTES");
    struct statvfs volume;
    if (stated) {
        bytes = atoll(stated);
        return true;
    }
    if (statvfs(folder, &volume) != 0) return false;
    bytes = static_cast<long long>(volume.f_bavail) * static_cast<long long>(volume.f_frsize);
    return true;
}

bool writeNewFile(const char* path, const char* bytes, int length) {
    int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return false;
    bool whole = write(file, bytes, static_cast<size_t>(length)) == length;
    close(file);
    if (!whole) unlink(path);
    return whole;
}

FileReader::~FileReader() {
    if (handle_) close(static_cast<int>(reinterpret_cast<long>(handle_)) - 1);
}

bool FileReader::open(const char* path) {
    int file = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (file < 0) return false;
    if (fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(file);
        return false;
    }
    handle_ = reinterpret_cast<void*>(static_cast<long>(file) + 1);
    stamp_.size = status.st_size;
    stamp_.time = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp_.folder = false;
    return true;
}

bool FileReader::read(long long offset, int length, String& out) const {
    String bytes;
    if (!handle_ || offset < 0 || length < 0 || offset + length > stamp_.size || !bytes.reserve(length) ||
        pread(static_cast<int>(reinterpret_cast<long>(handle_)) - 1, bytes.data(), static_cast<size_t>(length),
              offset) != length) {
        return false;
    }
    bytes.setLength(length);
    out.swap(bytes);
    return true;
}

bool renameFile(const char* from, const char* to) { return access(to, F_OK) != 0 && rename(from, to) == 0; }

bool deleteFile(const char* path) { return unlink(path) == 0; }

// The descriptor stays open, and the programs started in the background
// inherit it: the lock lasts as long as any of them runs. Unlike on Windows,
// the file stays when the last holder ends.
bool ProcessLock::take(const char* path) {
    int file = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) return false;
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        systemError = errno == EWOULDBLOCK ? 32 : 2;
        close(file);
        return false;
    }
    handle_ = reinterpret_cast<void*>(static_cast<long>(file) + 1);
    return true;
}

bool startInBackground(const StringList& arguments, const char* folder, const char* const* leftOut,
                       const ProcessLock& lock) {
    char** argv = static_cast<char**>(calloc(static_cast<size_t>(arguments.count()) + 1, sizeof(char*)));
    if (!argv) return false;
    for (int i = 0; i < arguments.count(); ++i) argv[i] = const_cast<char*>(arguments.at(i));
    // The environment less the variables left out, made before the fork:
    // the child of a process with threads may only make async-signal-safe
    // calls.
    size_t count = 0;
    while (environ[count]) ++count;
    char** environment = static_cast<char**>(calloc(count + 1, sizeof(char*)));
    if (!environment) {
        free(argv);
        return false;
    }
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        bool named = false;
        for (const char* const* name = leftOut; *name && !named; ++name) {
            size_t length = strlen(*name);
            named = strncmp(environ[i], *name, length) == 0 && environ[i][length] == '=';
        }
        if (!named) environment[kept++] = environ[i];
    }
    int locked = static_cast<int>(reinterpret_cast<long>(lock.handle())) - 1;
    int limit = static_cast<int>(sysconf(_SC_OPEN_MAX));
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // As on Windows, the program inherits no descriptor but the lock's
        // (the application's sockets and files stay its own).
        for (int descriptor = 3; descriptor < (limit > 0 ? limit : 1024); ++descriptor) {
            if (descriptor != locked) close(descriptor);
        }
        fcntl(locked, F_SETFD, 0);
        if (chdir(folder) != 0) _exit(126);
        setpriority(PRIO_PROCESS, 0, 19);
        execve(argv[0], argv, environment);
        _exit(127);
    }
    free(environment);
    free(argv);
    return child > 0;
}

// The bytes are decoded with the locale's character set, as Windows decodes
// them with its ANSI code page; wchar_t is UTF-32 here, so characters past
// U+FFFF become surrogate pairs. Each byte yields at most one unit, except
// that a four-byte sequence yields two.
int ansiToUtf16(const char* text, int length, unsigned short* out) {
    mbstate_t state;
    memset(&state, 0, sizeof state);
    int count = 0;
    for (int i = 0; i < length;) {
        wchar_t c;
        size_t used = mbrtowc(&c, text + i, static_cast<size_t>(length - i), &state);
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            c = 0xFFFD;
            used = 1;
            memset(&state, 0, sizeof state);
        } else if (used == 0) {
            used = 1;
        }
        i += static_cast<int>(used);
        unsigned int code = static_cast<unsigned int>(c);
        if (code > 0xFFFF) {
            code -= 0x10000;
            out[count++] = static_cast<unsigned short>(0xD800 + (code >> 10));
            out[count++] = static_cast<unsigned short>(0xDC00 + (code & 0x3FF));
        } else {
            out[count++] = static_cast<unsigned short>(code);
        }
    }
    return count;
}

bool RegistryKey::open(RegistryRoot, const char*) { return false; }

bool RegistryKey::readString(const char*, String&) const { return false; }

bool RegistryKey::subkeyNames(StringList&) const { return true; }

void RegistryKey::close() { handle_ = 0; }

bool isCommandLineSpace(unsigned short unit) { return unit == ' ' || (unit >= 9 && unit <= 13); }

bool setDpiAwareness(const SettingsFile&, const VersionNumber&, const StringList&) { return true; }

InstanceCheck checkSingleInstance(const SettingsFile&, WindowHandle) { return firstInstance; }

namespace {

struct LaterStart {
    JavaVM_* vm;
    const char* method;
};

// "Ωmega.txt" and "a b", as a later start hands them over.
void* callForLaterStart(void* context) {
    const LaterStart& start = *static_cast<LaterStart*>(context);
    static const unsigned short first[] = {0x03A9, 'm', 'e', 'g', 'a', '.', 't', 'x', 't'};
    static const unsigned short second[] = {'a', ' ', 'b'};
    StringList arguments;
    if (arguments.append(reinterpret_cast<const char*>(first), sizeof first) &&
        arguments.append(reinterpret_cast<const char*>(second), sizeof second)) {
        printf("method found: %d\n", callLaterStartMethod(start.vm, start.method, arguments) ? 1 : 0);
        fflush(stdout);
    }
    return 0;
}

}  // namespace

// With CONTRACT_LATER_START naming a method, a later start's arguments are
// handed to it as the windowed program's single instance hands them: on a
// thread of its own, here before main runs, so that the order is known.
void serveLaterStarts(JavaVM_* vm) {
    const char* method = getenv("CONTRACT_LATER_START");
    if (!method) return;
    LaterStart start = {vm, method};
    pthread_t thread;
    if (pthread_create(&thread, 0, callForLaterStart, &start) == 0) pthread_join(thread, 0);
}

void showSplashUnlessSwitchedOff(JavaLauncher&, const SettingsFile&) {}

void destroySplashScreen(JavaLauncher&) {}

// Never reached: the launch record arrives with its options.
bool utf16ToAnsiExactly(const unsigned short*, int, String&) { return false; }
bool narrowPaths(const unsigned short*, int, String&) { return false; }
int utf8ToUtf16(const char*, int, unsigned short*) { return 0; }

bool utf16ToAnsi(const unsigned short* units, int length, String& out) {
    String text;
    mbstate_t state;
    memset(&state, 0, sizeof state);
    for (int i = 0; i < length; ++i) {
        unsigned int code = units[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < length) code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        char bytes[MB_LEN_MAX];
        size_t count = wcrtomb(bytes, static_cast<wchar_t>(code), &state);
        if (count == static_cast<size_t>(-1)) bytes[0] = '?', count = 1;
        if (!text.append(bytes, static_cast<int>(count))) return false;
    }
    out.swap(text);
    return true;
}

int formatCMessage(char* buffer, int size, const char* format, va_list arguments) {
    int length = size > 0 ? vsnprintf(buffer, static_cast<size_t>(size), format, arguments) : 0;
    return length < 0 ? size : length;
}

int millisecondsSinceStart() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    static const long long start = now.tv_sec * 1000LL + now.tv_nsec / 1000000;
    return static_cast<int>(now.tv_sec * 1000LL + now.tv_nsec / 1000000 - start);
}

// The handle is the file descriptor plus one, so that 0 means none.
bool AppendFile::open(const char* path, bool) {
    bool existed = access(path, F_OK) == 0;
    int descriptor = ::open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (descriptor < 0) return false;
    handle_ = reinterpret_cast<void*>(static_cast<long>(descriptor) + 1);
    created_ = !existed;
    return true;
}

static int descriptorOf(void* handle) { return static_cast<int>(reinterpret_cast<long>(handle)) - 1; }

bool AppendFile::write(const char* bytes, int length) const {
    return handle_ && ::write(descriptorOf(handle_), bytes, static_cast<size_t>(length)) == length;
}

long long AppendFile::size() const {
    struct stat status;
    return handle_ && fstat(descriptorOf(handle_), &status) == 0 ? status.st_size : -1;
}

void AppendFile::becomeStandardOutput() {
    if (!handle_) return;
    fflush(stdout);
    fflush(stderr);
    dup2(descriptorOf(handle_), 1);
    dup2(descriptorOf(handle_), 2);
}

// What the windowed program takes back is proved under Wine: here the file
// is only closed.
void AppendFile::close(long long, long long) {
    if (handle_) ::close(descriptorOf(handle_));
    handle_ = 0;
}

int processId() { return static_cast<int>(getpid()); }

void pause(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }

bool appendLocalTime(String& out) {
    time_t now = time(0);
    tm local;
    char text[32];
    return localtime_r(&now, &local) && out.append(text, static_cast<int>(strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local)));
}

bool currentFolder(String& out) {
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) && out.assign(folder) && out.append('/');
}

// HotSpot's temporary folder on Linux.
bool temporaryFolder(String& out) { return out.assign("/tmp/"); }

namespace {
const time_t processStart = time(0);
}

bool writtenSinceStart(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && status.st_mtime >= processStart;
}

bool utf8ToAnsi(const char* text, String& out) { return out.assign(text); }

namespace {

struct Thread {
    ThreadWork work;
    void* context;
};

void* runThread(void* parameter) {
    const Thread& thread = *static_cast<Thread*>(parameter);
    thread.work(thread.context);
    return 0;
}

}  // namespace

// The POSIX counterpart: a thread with a stack of that size, joined.
bool runOnNewThread(ThreadWork work, void* context, size_t stackSize) {
    Thread thread = {work, context};
    pthread_attr_t attributes;
    pthread_t handle;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool started = (stackSize == 0 || pthread_attr_setstacksize(&attributes, stackSize) == 0) &&
                   pthread_create(&handle, &attributes, runThread, &thread) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(handle, 0);
    return started;
}
