/* launch.exe [-w] CODEFILE HEXCOMMANDLINE
 * Starts the command line given as hexadecimal bytes (so that it reaches the
 * program exactly, whatever quotes, spaces or bytes it holds), with inherited
 * standard handles, waits for it and writes its full 32-bit exit code in
 * decimal to CODEFILE (a Windows path). Exits with 0 when it could do that.
 * The bytes go to CreateProcessA as they are; with -w they are UTF-8 and go
 * to CreateProcessW, for a program whose path the ANSI code page cannot hold. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int main(int argc, char** argv) {
    int wide = argc == 4 && strcmp(argv[1], "-w") == 0;
    if (wide) {
        --argc;
        ++argv;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: launch [-w] CODEFILE HEXCOMMANDLINE\n");
        return 2;
    }
    size_t length = strlen(argv[2]) / 2;
    char* commandLine = calloc(length + 1, 1);
    for (size_t i = 0; i < length; ++i) {
        int high = hexValue(argv[2][2 * i]), low = hexValue(argv[2][2 * i + 1]);
        if (high < 0 || low < 0) {
            fprintf(stderr, "launch: bad hex\n");
            return 2;
        }
        commandLine[i] = (char)(high * 16 + low);
    }
    STARTUPINFOA startup;
    STARTUPINFOW startupW;
    PROCESS_INFORMATION process;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    ZeroMemory(&startupW, sizeof startupW);
    startupW.cb = sizeof startupW;
    BOOL started;
    if (wide) {
        wchar_t* commandLineW = calloc(length + 1, sizeof(wchar_t));
        MultiByteToWideChar(CP_UTF8, 0, commandLine, -1, commandLineW, (int)length + 1);
        started = CreateProcessW(NULL, commandLineW, NULL, NULL, TRUE, 0, NULL, NULL, &startupW, &process);
    } else {
        started = CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
    }
    if (!started) {
        fprintf(stderr, "launch: cannot start '%s' (error %lu)\n", commandLine, GetLastError());
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.hProcess, &code)) return 4;
    FILE* file = fopen(argv[1], "w");
    if (!file) return 5;
    fprintf(file, "%lu\n", (unsigned long)code);
    fclose(file);
    return 0;
}
