// Folders and the entries in them: making a folder, renaming and deleting a
// file, the process's current folder and the one for temporary files.
#pragma once

#include "../text.h"

// Makes one folder whose parent exists. True when it is there afterwards,
// made now or before.
bool makeFolder(const char* path);

// Renames a file within its folder; false when it cannot be renamed (one of
// the new name is there, or the file is in use).
bool renameFile(const char* from, const char* to);

// Deletes a file, read-only or not; false when it cannot be deleted (another
// process may have it open).
bool deleteFile(const char* path);

// Makes the folder the process's current one. False when it cannot; the
// last system error then says why.
bool setCurrentFolder(const char* path);

// The current folder, and the folder for temporary files, each ending with
// a separator. False when it cannot be had.
bool currentFolder(String& out);
bool temporaryFolder(String& out);
