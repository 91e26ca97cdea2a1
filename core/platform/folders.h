// Folders: the process's current one and the one for temporary files.
#pragma once

#include "../text.h"

// Makes the folder the process's current one. False when it cannot; the
// last system error then says why.
bool setCurrentFolder(const char* path);

// The current folder, and the folder for temporary files, each ending with
// a separator. False when it cannot be had.
bool currentFolder(String& out);
bool temporaryFolder(String& out);
