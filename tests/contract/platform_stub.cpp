// The platform layer of the contract launcher: only what a launch from a
// filled-in JavaLauncher and fast start touch does real work, over POSIX.
// Failures are printed the way the console program prints them, so that the
// test can compare exact bytes.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wchar.h>

#include "error_report.h"
#include "java_launcher.h"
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

void showError(WindowHandle, const char* message) { printError(message); }

// The launch record arrives filled in: settings, command line and runtime
// discovery are never consulted, so these only have to exist.
bool getModulePath(String&, WindowHandle owner) {
    notifyError(owner, "Windows exception: %s (errno = %d).\n", "failed to get the module path", 0);
    return false;
}

const char* processCommandLine() { return ""; }

bool readProfileString(const char*, const char*, const char*, String& out) {
    out.clear();
    return true;
}

bool fileExists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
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
    ssize_t read = ::read(file, bytes.data(), static_cast<size_t>(limit));
    close(file);
    if (read < 0) return false;
    bytes.setLength(static_cast<int>(read));
    out.swap(bytes);
    return true;
}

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

bool listFolder(const char* folder, const char* prefix, StringList& names) {
    DIR* entries = opendir(folder);
    if (!entries) return true;
    bool appended = true;
    size_t length = strlen(prefix);
    while (struct dirent* entry = readdir(entries)) {
        if (strncmp(entry->d_name, prefix, length) == 0 && !(appended = names.append(entry->d_name))) break;
    }
    closedir(entries);
    return appended;
}

bool renameFile(const char* from, const char* to) { return rename(from, to) == 0; }

bool deleteFile(const char* path) { return unlink(path) == 0; }

// The descriptor stays open, and is inherited by the programs the process
// starts: the lock lasts as long as any of them runs.
bool holdLock(const char* path) {
    int file = open(path, O_RDWR | O_CREAT, 0666);
    if (file < 0) return false;
    if (flock(file, LOCK_EX | LOCK_NB) == 0) return true;
    close(file);
    return false;
}

bool startProgram(const StringList& arguments) {
    char** argv = static_cast<char**>(calloc(static_cast<size_t>(arguments.count()) + 1, sizeof(char*)));
    if (!argv) return false;
    for (int i = 0; i < arguments.count(); ++i) argv[i] = const_cast<char*>(arguments.at(i));
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        int niceness = nice(10);
        (void)niceness;
        execv(argv[0], argv);
        _exit(127);
    }
    free(argv);
    return child > 0;
}

// No file is there: ERROR_FILE_NOT_FOUND.
int lastSystemError() { return 2; }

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

bool isCommandLineSpace(unsigned char byte) { return byte == ' ' || (byte >= 9 && byte <= 13); }

void showSplashUnlessSwitchedOff(JavaLauncher&, const SettingsFile&) {}

void destroySplashScreen(JavaLauncher&) {}
