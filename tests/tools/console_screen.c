/* console_screen.exe OUTFILE HEXCOMMANDLINE
 * Starts the command line (hexadecimal bytes, passed to CreateProcessA
 * exactly) in a console of its own, which the program shares: its standard
 * output is that console, as in a command prompt. Once the program has
 * ended, reads the characters back from the console's screen buffer and
 * writes to OUTFILE (a Windows path) the program's full 32-bit exit code in
 * decimal on the first line, then each row of the buffer down to the last
 * one written, without its trailing blanks, in UTF-8. The buffer is wider
 * than any message, so that a row is a line. Exits with 0 when it could do
 * all that. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

enum { WIDTH = 2000, HEIGHT = 50 };

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static int fail(const char* what) {
    fprintf(stderr, "console_screen: %s (error %lu)\n", what, GetLastError());
    return 3;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: console_screen OUTFILE HEXCOMMANDLINE\n");
        return 2;
    }
    size_t length = strlen(argv[2]) / 2;
    char* commandLine = calloc(length + 1, 1);
    for (size_t i = 0; i < length; ++i) {
        int high = hexValue(argv[2][2 * i]), low = hexValue(argv[2][2 * i + 1]);
        if (high < 0 || low < 0) return 2;
        commandLine[i] = (char)(high * 16 + low);
    }
    /* Whatever this process was started with (pipes, or none), the program
     * gets a console of its own, shared with this process. */
    FreeConsole();
    /* Wine's console host now and then fails to start on a busy machine
     * (AllocConsole: error 1); the console is only this test's instrument. */
    for (int tries = 1; !AllocConsole(); ++tries) {
        if (tries == 5) return fail("no console");
        fprintf(stderr, "console_screen: no console (error %lu), trying again\n", GetLastError());
        FreeConsole();
        Sleep(500);
    }
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, 0, TRUE};
    HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherited, OPEN_EXISTING, 0, 0);
    COORD size = {WIDTH, HEIGHT};
    if (screen == INVALID_HANDLE_VALUE || !SetConsoleScreenBufferSize(screen, size)) return fail("no screen buffer");

    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    if (!CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        return fail("cannot start the program");
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.hProcess, &code)) return fail("no exit code");

    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info)) return fail("no buffer information");
    FILE* out = fopen(argv[1], "wb");
    if (!out) return fail("cannot write OUTFILE");
    fprintf(out, "%lu\n", (unsigned long)code);
    /* The rows down to the cursor's, and its own when anything is left of it. */
    int rows = info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0);
    static WCHAR row[WIDTH];
    static char bytes[4 * WIDTH];
    for (int y = 0; y < rows; ++y) {
        COORD at = {0, (SHORT)y};
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(screen, row, info.dwSize.X, at, &read)) return fail("cannot read the screen");
        while (read > 0 && row[read - 1] == L' ') --read;
        int count = read ? WideCharToMultiByte(CP_UTF8, 0, row, (int)read, bytes, sizeof bytes, 0, 0) : 0;
        fwrite(bytes, 1, (size_t)count, out);
        fputc('\n', out);
    }
    return fclose(out) == 0 ? 0 : fail("cannot write OUTFILE");
}
