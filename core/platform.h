// The few operating system services the launch needs: the program's own path,
// the command line, settings files, the environment, file probes and reads,
// and the registry.
#pragma once

#include "error_report.h"
#include "text.h"

// The full path of the running executable. Reports and returns false when the
// path cannot be had, or when it holds characters that the ANSI code page
// cannot represent (every file found from it would be the wrong one).
bool getModulePath(String& out, WindowHandle owner);

// The command line of the process, program name included.
const char* processCommandLine();

// One value of a settings file; a missing file, section or key reads as "".
// False when memory runs out or the value is too long to be read whole; out
// is then unchanged.
bool readProfileString(const char* path, const char* section, const char* key, String& out);

// The value of an environment variable. False when it is not set or empty;
// out is then unchanged. name may be out's own text.
bool environmentVariable(const char* name, String& out);

// True when a file or directory of that path exists.
bool fileExists(const char* path);

// Finds a file as the system's search for a name does (SearchPath): a
// relative name in the program's folder first, then in the current folder.
// True when one is found whose path fits in size bytes; it is then in buffer.
bool searchFile(const char* name, char* buffer, int size);

// Up to limit bytes from the start of a file. False when the file cannot be
// opened or read; out is then unchanged. Nothing is written.
bool readFileStart(const char* path, int limit, String& out);

// The system's error code of the last platform call that failed.
int lastSystemError();

// Converts length bytes of ANSI text to UTF-16 in out, which has room for
// length units (no ANSI character takes more units than bytes). The number
// of units written.
int ansiToUtf16(const char* text, int length, unsigned short* out);

// How this system writes paths: between folders, between the entries of a
// class path, and at the end of a program's file name.
extern const char folderSeparator;
extern const char pathListSeparator;
extern const char programSuffix[];

// What a file's entry in its folder tells.
struct FileStamp {
    long long size;
    // The last write, in the system's own units.
    long long time;
    bool folder;
};

// False when nothing of that path exists; out is then unchanged.
bool fileStamp(const char* path, FileStamp& out);

// Makes one folder whose parent exists. True when it is there afterwards,
// made now or before.
bool makeFolder(const char* path);

// Appends the names of the entries of folder whose names start with prefix;
// on Windows also of those whose short 8.3 names do. False only when memory
// runs out.
bool listFolder(const char* folder, const char* prefix, StringList& names);

// Renames a file within its folder; false when it cannot be renamed.
bool renameFile(const char* from, const char* to);

// Deletes a file, read-only or not; false when it cannot be deleted (another
// process may hold it open).
bool deleteFile(const char* path);

// Makes the file at path and holds it locked for the rest of the process and
// of every program that the process starts. False when another process holds
// it, or when it cannot be made.
bool holdLock(const char* path);

// Starts the program named by the first entry of arguments with the others as
// its arguments, without a window, at a lower priority and with its standard
// input and output on the null device, and does not wait for it. False when
// it cannot be started.
bool startProgram(const StringList& arguments);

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
    // Reads a string value (REG_SZ or REG_EXPAND_SZ, unexpanded). The output
    // changes only when true is returned; a value stored without data, or of
    // another type, reads as false.
    bool readString(const char* name, String& out) const;
    // Appends the names of the subkeys in the registry's order; nothing when
    // no key is held. A name too long for the enumeration is passed over.
    bool subkeyNames(StringList& names) const;
    void close();

private:
    void* handle_;
};
