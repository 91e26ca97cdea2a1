// Reading files, and the file that the launcher appends its trace and a
// windowed program's output to.
#pragma once

#include "../text.h"
#include "file_find.h"

// The whole of a file of at most limit bytes, in one read. False when it
// cannot be opened or read (the last system error says why: 2 when it is not
// there), when it is larger (ERROR_FILE_TOO_LARGE, 223), or when memory runs
// out (ERROR_NOT_ENOUGH_MEMORY, 8); out is then unchanged. Nothing is written.
bool readWholeFile(const char* path, int limit, String& out);

// Up to limit bytes from the start of a file. False when the file cannot be
// opened or read; out is then unchanged. Nothing is written.
bool readFileStart(const char* path, int limit, String& out);

// A file open for reading at any place in it, shared with writers.
class FileReader {
public:
    FileReader() : handle_(0), stamp_() {}
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // False when the file cannot be opened, or is a folder.
    bool open(const char* path);
    // Its size and last write when it was opened, as fileStamp gives them.
    const FileStamp& stamp() const { return stamp_; }
    long long size() const { return stamp_.size; }
    // The length bytes at offset into out. False when they cannot be read
    // whole (past the end, too many, or memory runs out); out is then
    // unchanged.
    bool read(long long offset, int length, String& out) const;

private:
    void* handle_;
    FileStamp stamp_;
};

// A C runtime's _close.
typedef int (*CloseFunction)(int);

// A file that every write appends to, shared with other writers. Kept in
// globals that live as long as the process, so it has no constructor or
// destructor: zero-initialised it holds no file, and the system closes the
// file with the process.
class AppendFile {
public:
    // Opens the file for appending, creating it, and with makeFolder its
    // folder, when missing. False when it cannot be opened; the last system
    // error then says why: ERROR_DELETE_PENDING (303) for a file that is
    // being removed.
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
    // and start is 0, and then the folders that it made for the file, those
    // that are empty; else cuts it to start. Through the file itself, never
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
    // The file's folder, when this open made it or folders above it, and
    // the length of its part that was there before; owned for the life of
    // the process.
    char* madeFolder_;
    int existingLength_;
};
