// Folders and the entries in them: making a folder, renaming and deleting a
// file, the process's current folder and the one for temporary files.
#pragma once

#include "../text.h"

// Makes one folder whose parent exists. True when it is there afterwards,
// made now or before.
bool makeFolder(const char* path);

// Makes one folder whose parent exists, for the current user alone: its
// access list names only the user, and what is made in it takes the same.
// True when it is there afterwards, made now or before.
bool makePrivateFolder(const char* path);

// True when the file or folder is owned by the current user (or by the
// Administrators, as the files of an elevated user are), and no one but the
// user, SYSTEM and the Administrators may write, delete or re-permit it.
// False when someone else may, or when that cannot be read.
bool onlyUserMayWrite(const char* path);

// The bytes that the current user may still write on the folder's volume,
// quotas counted. False when that cannot be had.
bool freeSpace(const char* folder, long long& bytes);

// Writes a file of length bytes, replacing one of that name. False when it
// cannot be written whole; no file is left then.
bool writeNewFile(const char* path, const char* bytes, int length);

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
