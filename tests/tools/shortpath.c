/* shortpath.exe PATH...
 * Prints the short (8.3) form of each PATH, one a line in UTF-8, or "-" when
 * the path has none (it does not exist). The end-to-end tests learn from it
 * how the system names a folder that the ANSI code page cannot hold. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    static wchar_t shortPath[32768];
    static char bytes[3 * 32768];
    for (int i = 1; i < argc; ++i) {
        DWORD length = GetShortPathNameW(argv[i], shortPath, sizeof shortPath / sizeof shortPath[0]);
        if (length == 0 || length >= sizeof shortPath / sizeof shortPath[0] ||
            WideCharToMultiByte(CP_UTF8, 0, shortPath, -1, bytes, sizeof bytes, 0, 0) <= 0) {
            puts("-");
        } else {
            puts(bytes);
        }
    }
    return 0;
}
