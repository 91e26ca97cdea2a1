// What a folder lists: whether a file is there, the names of its files, and
// when one was written.
#pragma once

#include "../text.h"

// True when a file or directory of that path exists.
bool fileExists(const char* path);

// Which files a listing takes, by their names in UTF-16 (length units).
typedef bool (*NameFilter)(const unsigned short* name, int length);

// Appends the names of the files (not folders) directly in folder that
// wanted takes, in the order the system lists them; nothing when the folder
// is not there. A name that the code page cannot hold is given by its short
// (8.3) form. False when memory runs out, or when a name that is wanted has
// neither form (the last system error is then outsideCodePage).
bool listFiles(const char* folder, NameFilter wanted, StringList& names);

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
