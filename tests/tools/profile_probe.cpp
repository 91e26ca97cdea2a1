// profile_probe.exe FOLDER COUNT
// Reads each of FOLDER\0.ini to FOLDER\<COUNT - 1>.ini in two ways: with the
// system's profile reader (GetPrivateProfileStringW), and as the launcher
// reads its settings file (the whole file read and decoded once, then each
// value found in its text). Prints, for each file and each of the queries
// below, "FILE QUERY same", or "FILE QUERY differ: profile UNITS launcher
// UNITS" with the UTF-16 units of both values in hexadecimal. Exits with 0
// when it could read every file both ways.
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "error_report.h"
#include "platform.h"
#include "profile.h"
#include "program.h"

// What the launcher's platform layer needs of a program.
void showError(WindowHandle, const char* message) { fputs(message, stderr); }
void waitForThread(void* thread) { WaitForSingleObject(thread, INFINITE); }

namespace {

const char* const queries[][2] = {
    {"s", "k"}, {"s", "Main Class"}, {"Class Path", "Class Path"}, {"t", "k"}, {"s", "k2"}, {"S", "K"},
};

void printUnits(const unsigned short* units, int count) {
    if (count == 0) printf(" (empty)");
    for (int i = 0; i < count; ++i) printf(" %04x", units[i]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: profile_probe FOLDER COUNT\n");
        return 2;
    }
    const DWORD size = 1 << 22;
    WCHAR* buffer = static_cast<WCHAR*>(malloc(size * sizeof(WCHAR)));
    if (!buffer) return 2;
    int count = atoi(argv[2]);
    for (int file = 0; file < count; ++file) {
        char path[MAX_PATH];
        WCHAR widePath[MAX_PATH];
        snprintf(path, sizeof path, "%s\\%d.ini", argv[1], file);
        MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH);
        String bytes, text;
        if (!readWholeFile(path, largestSettingsFile, bytes) ||
            !decodeSettingsText(bytes.text(), bytes.length(), text)) {
            printf("%d: cannot be read (%lu)\n", file, GetLastError());
            return 1;
        }
        for (unsigned query = 0; query < sizeof queries / sizeof queries[0]; ++query) {
            WCHAR section[64], key[64];
            MultiByteToWideChar(CP_ACP, 0, queries[query][0], -1, section, 64);
            MultiByteToWideChar(CP_ACP, 0, queries[query][1], -1, key, 64);
            DWORD length = GetPrivateProfileStringW(section, key, L"", buffer, size, widePath);
            ProfileValue value = findProfileValue(profileUnits(text), text.length() / 2, queries[query][0],
                                                  queries[query][1], false);
            bool same = static_cast<int>(length) == value.count;
            for (int i = 0; same && i < value.count; ++i) same = buffer[i] == value.units[i];
            printf("%d %u %s", file, query, same ? "same" : "differ: profile");
            if (!same) {
                printUnits(reinterpret_cast<const unsigned short*>(buffer), static_cast<int>(length));
                printf(" launcher");
                printUnits(value.units, value.count);
            }
            printf("\n");
        }
    }
    free(buffer);
    return 0;
}
