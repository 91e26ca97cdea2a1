#include "file_lock.h"

#include "win32.h"

bool ProcessLock::take(const char* path) {
    // Shared with nobody: another process's open fails while this one is
    // held. The system closes the handle when the process ends, and deletes
    // the file when its last holder has.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, 0, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE,
                              0);
    if (file == INVALID_HANDLE_VALUE) return false;
    handle_ = file;
    return true;
}
