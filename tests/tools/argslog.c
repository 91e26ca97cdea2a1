/* argslog.exe [ARG]...
 * Writes each argument, as the C runtime's command line parser gives it, on a
 * line of its own to args.log beside itself, and which standard handles are
 * the null device ("null: in out err"): a stand-in for a runtime's java
 * program, to see how the launcher starts it. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int isNull(DWORD which) {
    /* The null device is a character device that is no console. */
    HANDLE handle = GetStdHandle(which);
    DWORD mode;
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
           !GetConsoleMode(handle, &mode);
}

int main(int argc, char** argv) {
    char path[MAX_PATH + 16];
    DWORD length = GetModuleFileNameA(0, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (length == 0 || length >= MAX_PATH || !slash) return 2;
    strcpy(slash + 1, "args.log.part");
    FILE* log = fopen(path, "wb");
    if (!log) return 3;
    for (int i = 1; i < argc; ++i) fprintf(log, "%s\n", argv[i]);
    fprintf(log, "null:%s%s%s\n", isNull(STD_INPUT_HANDLE) ? " in" : "", isNull(STD_OUTPUT_HANDLE) ? " out" : "",
            isNull(STD_ERROR_HANDLE) ? " err" : "");
    fclose(log);
    /* Renamed when whole, so that the test never reads it half written. */
    char done[MAX_PATH + 16];
    strcpy(done, path);
    done[strlen(done) - 5] = 0;
    return MoveFileA(path, done) ? 0 : 4;
}
