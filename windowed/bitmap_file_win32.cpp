// What the splash bitmap check asks of the file system beyond core/platform.h.
#include "bitmap_file.h"

#include <windows.h>

bool fileSize(const char* path, unsigned long long& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    size = static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return true;
}
