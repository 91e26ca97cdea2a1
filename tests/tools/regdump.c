/* regdump.exe KEY...
 * Prints every subkey and value below each KEY (a path below Software, such
 * as "JavaSoft"), in HKEY_LOCAL_MACHINE's 64-bit and 32-bit views and in
 * HKEY_CURRENT_USER, one line each, in the registry's order: the key's path,
 * then for a value its name, type and data in hexadecimal. A key that does
 * not exist prints nothing. Names are printed in UTF-8. The end-to-end tests
 * compare what it prints before and after a program ran, to see that the
 * program wrote nothing. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static void printUtf8(const wchar_t* text) {
    static char bytes[65536];
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, 0, 0);
    fputs(length > 0 ? bytes : "?", stdout);
}

static void dumpKey(HKEY parent, const wchar_t* path, REGSAM view, const wchar_t* shown) {
    HKEY key;
    if (RegOpenKeyExW(parent, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return;
    printUtf8(shown);
    putchar('\n');
    static wchar_t name[16384];
    static BYTE data[1 << 20];
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = sizeof name / sizeof name[0], size = sizeof data, type = 0;
        if (RegEnumValueW(key, i, name, &nameLength, 0, &type, data, &size) != ERROR_SUCCESS) break;
        printUtf8(shown);
        putchar('\t');
        printUtf8(name);
        printf("\t%lu\t", (unsigned long)type);
        for (DWORD b = 0; b < size; ++b) printf("%02x", data[b]);
        printf("\n");
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = sizeof name / sizeof name[0];
        if (RegEnumKeyExW(key, i, name, &nameLength, 0, 0, 0, 0) != ERROR_SUCCESS) break;
        size_t pathLength = wcslen(path) + wcslen(name) + 2, shownLength = wcslen(shown) + wcslen(name) + 2;
        wchar_t* subPath = malloc(pathLength * sizeof(wchar_t));
        wchar_t* subShown = malloc(shownLength * sizeof(wchar_t));
        swprintf(subPath, pathLength, L"%ls\\%ls", path, name);
        swprintf(subShown, shownLength, L"%ls\\%ls", shown, name);
        dumpKey(parent, subPath, view, subShown);
        free(subPath);
        free(subShown);
    }
    RegCloseKey(key);
}

int wmain(int argc, wchar_t** argv) {
    static const struct {
        HKEY root;
        REGSAM view;
        const wchar_t* name;
    } roots[] = {{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"HKLM64"},
                 {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"HKLM32"},
                 {HKEY_CURRENT_USER, 0, L"HKCU"}};
    for (size_t r = 0; r < sizeof roots / sizeof roots[0]; ++r) {
        for (int i = 1; i < argc; ++i) {
            wchar_t path[1024], shown[1024];
            swprintf(path, 1024, L"Software\\%ls", argv[i]);
            swprintf(shown, 1024, L"%ls\\%ls", roots[r].name, path);
            dumpKey(roots[r].root, path, roots[r].view, shown);
        }
    }
    return 0;
}
