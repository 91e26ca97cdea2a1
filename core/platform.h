// The few operating system services the launch needs: the program's own path,
// the command line, settings files, the environment, file probes and reads,
// and the registry.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#include "error_report.h"
#include "text.h"

// The full path of the running executable, its folder narrowed as
// narrowPath does and its file name as written. Reports and returns false
// when the path cannot be had, or when no narrow path names it (a file found
// from another one would be the wrong one).
bool getModulePath(String& out, WindowHandle owner);

// The command line of the process, program name included, in UTF-16.
const unsigned short* processCommandLine();

// The last system error of a text that the ANSI code page cannot represent
// exactly (ERROR_NO_UNICODE_TRANSLATION). Text is read in UTF-16 and such a
// text is refused, never taken with look-alikes or '?' in it: it would name
// another file, folder or value. A reader below that says it fails for
// another reason never leaves this error from an earlier text.
const int outsideCodePage = 1113;

// Narrows length units of a path in UTF-16 to the ANSI code page: exactly
// when the code page holds it; else by the short (8.3) form of its longest
// existing folder and the rest as written, which also names a file still to
// be made; else by the short form of the whole path. A short name is ASCII
// and names the same file or folder; volumes keep them unless short names
// are switched off on them. Each path shortened is traced with its short
// form. False when memory runs out, or when no narrow text names the path
// (the last system error is then outsideCodePage, and out holds the path for
// showing, with the code page's default character for each one it lacks).
bool narrowPath(const unsigned short* path, int length, String& out);

// Paths separated by ';' in length units of UTF-16, each narrowed as
// narrowPath does. False as narrowPath.
bool narrowPaths(const unsigned short* value, int length, String& out);

// The value of an environment variable; one outside the code page that names
// a path is narrowed as narrowPath does. False when it is not set or empty,
// or when no narrow text represents it (the last system error is then
// outsideCodePage); out is then not the value. name may be out's own text.
bool environmentVariable(const char* name, String& out);

// True when a file or directory of that path exists.
bool fileExists(const char* path);

// Makes the folder the process's current one. False when it cannot; the
// last system error then says why.
bool setCurrentFolder(const char* path);

// Finds a file as the system's search for a name does (SearchPath): a
// relative name in the program's folder first, then in the current folder.
// True when one is found whose path fits in size bytes; it is then in buffer.
bool searchFile(const char* name, char* buffer, int size);

// The whole of a file of at most limit bytes, in one read. False when it
// cannot be opened or read (the last system error says why: 2 when it is not
// there), when it is larger (ERROR_FILE_TOO_LARGE, 223), or when memory runs
// out (ERROR_NOT_ENOUGH_MEMORY, 8); out is then unchanged. Nothing is written.
bool readWholeFile(const char* path, int limit, String& out);

// Appends the names of the files (not folders) directly in folder, in the
// order the system lists them; nothing when the folder is not there. False
// when memory runs out, or when a name has characters that the code page
// cannot represent (the last system error is then outsideCodePage).
bool listFiles(const char* folder, StringList& names);

// Up to limit bytes from the start of a file. False when the file cannot be
// opened or read; out is then unchanged. Nothing is written.
bool readFileStart(const char* path, int limit, String& out);

// The work of a thread, in the calling convention of the system's thread
// start, so that it can be one; its result means nothing.
#if defined(_WIN32) && !defined(_WIN64)
#define TANDEM_THREAD_CALL __stdcall
#else
#define TANDEM_THREAD_CALL
#endif
typedef unsigned long(TANDEM_THREAD_CALL* ThreadWork)(void* context);

// Runs work(context) on a new thread whose stack reserves stackSize bytes
// (the program's default with 0), outside any COM apartment, and waits until
// it ends (through the program's waitForThread). False when no thread could
// be started; work has then not run.
bool runOnNewThread(ThreadWork work, void* context, size_t stackSize);

// The system's error code of the last platform call that failed.
int lastSystemError();

// Converts length bytes of ANSI text to UTF-16 in out, which has room for
// length units (no ANSI character takes more units than bytes). The number
// of units written.
int ansiToUtf16(const char* text, int length, unsigned short* out);

// Converts length bytes of UTF-8 to UTF-16 in out, which has room for length
// units, as the system does: an invalid sequence becomes U+FFFD. The number
// of units written.
int utf8ToUtf16(const char* text, int length, unsigned short* out);

// Milliseconds since the process started.
int millisecondsSinceStart();

// A file that every write appends to, shared with other writers. Kept in
// globals that live as long as the process, so it has no constructor or
// destructor: zero-initialised it holds no file, and the system closes the
// file with the process.
// A C runtime's _close.
typedef int (*CloseFunction)(int);

class AppendFile {
public:
    // Opens the file for appending, creating it, and with makeFolder its
    // folder, when missing. False when it cannot be opened.
    bool open(const char* path, bool makeFolder);
    bool isOpen() const { return handle_ != 0; }
    // Writes all of bytes at the end of the file; false when it cannot.
    bool write(const char* bytes, int length) const;
    // The file's size now; -1 when it cannot be had.
    long long size() const;
    // Makes the file the process's standard output and standard error, for
    // the process, for the libraries it loads later, and for the C runtimes
    // already loaded, whose descriptors 1 and 2 kept the handles of before.
    void becomeStandardOutput();
    // Ends this process's writes to the file and closes it. When its size is
    // still end and no other process has it open, takes back what this
    // process wrote from start on: removes the file when this open made it
    // and start is 0, else cuts it to start. Through the file itself, never
    // its path, which may name another file by now.
    void close(long long start, long long end);

private:
    void* handle_;
    // The file, with no access that a share mode limits: it stays open
    // after the writes end, to find the same file again.
    void* watch_;
    bool created_;
    // The _close of each C runtime whose descriptors 1 and 2 were made the
    // file's.
    CloseFunction closes_[2];
};

// The id of this process.
int processId();

// Appends the local date and time, as "2026-12-13 08:15:02".
bool appendLocalTime(String& out);

// The current folder, and the folder for temporary files, each ending with
// a separator. False when it cannot be had.
bool currentFolder(String& out);
bool temporaryFolder(String& out);

// True when path names a file that was written after this process started.
bool writtenSinceStart(const char* path);

// Converts length UTF-16 units to ANSI text in out, for showing the user;
// characters outside the code page become its default character ('?'), never
// a look-alike. False when memory runs out.
bool utf16ToAnsi(const unsigned short* units, int length, String& out);

// Converts count UTF-16 units to ANSI text in out exactly: the one step by
// which every text read in UTF-16 becomes the launcher's. False when memory
// runs out, or when a character has no exact counterpart in the code page
// (the last system error is then outsideCodePage; a look-alike would name
// another file, folder or value); out is then not the text.
bool utf16ToAnsiExactly(const unsigned short* units, int count, String& out);

// Converts UTF-8 text to ANSI text in out. False when a character has no
// exact counterpart in the ANSI code page (nothing is replaced by a
// look-alike), or memory runs out; out is then unchanged.
bool utf8ToAnsi(const char* text, String& out);

// Formats as the C library's vsnprintf does, for the VM's own messages:
// writes at most size - 1 bytes and a terminating zero into buffer. Returns
// the length of the whole message when it fits; else a number of at least
// size (the length it needs, where the formatter says).
int formatCMessage(char* buffer, int size, const char* format, va_list arguments);

enum RegistryRoot { localMachine, currentUser };

// Owns one open registry key, or none.
class RegistryKey {
public:
    RegistryKey() : handle_(0) {}
    ~RegistryKey() { close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the key for reading in the process's own view; on failure the
    // object holds no key.
    bool open(RegistryRoot root, const char* path);
    bool openLocalMachine(const char* path) { return open(localMachine, path); }
    // Reads a string value (REG_SZ or REG_EXPAND_SZ, unexpanded) that names
    // a path, narrowed as narrowPath does. The output is the value only when
    // true is returned; a value stored without data, of another type, or
    // that no narrow text names (the last system error is then
    // outsideCodePage) reads as false.
    bool readString(const char* name, String& out) const;
    // Appends the names of the subkeys in the registry's order; nothing when
    // no key is held. A name too long for the enumeration is passed over.
    bool subkeyNames(StringList& names) const;
    void close();

private:
    void* handle_;
};
