// What a folder lists: whether a file is there, the names of its files, and
// when one was written.
#pragma once

#include "../text.h"

// True when a file or directory of that path exists.
bool fileExists(const char* path);

// Appends the names of the files (not folders) directly in folder, in the
// order the system lists them; nothing when the folder is not there. False
// when memory runs out, or when a name has characters that the code page
// cannot represent (the last system error is then outsideCodePage).
bool listFiles(const char* folder, StringList& names);

// True when folder directly holds a folder.
bool holdsFolder(const char* folder);

// What a file's entry in its folder tells.
struct FileStamp {
    long long size;
    // The last write, in the system's own units.
    long long time;
    bool folder;
};

// False when nothing of that path exists; out is then unchanged.
bool fileStamp(const char* path, FileStamp& out);

// True when path names a file that was written after this process started.
bool writtenSinceStart(const char* path);
