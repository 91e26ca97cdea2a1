/* argslog.exe [ARG]...
 * Writes each argument, as the C runtime's command line parser gives it, on a
 * line of its own to args.log beside itself, then which of its standard
 * handles it has ("handles: in out err", "handles: none") and whether it has
 * a console ("console: none"), its working folder ("folder: ...") and which of
 * the variables that steer a VM it has ("variables: none"): a stand-in for a
 * runtime's java program, to see how the launcher starts it. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int has(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != 0 && handle != INVALID_HANDLE_VALUE;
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
    int any = has(STD_INPUT_HANDLE) || has(STD_OUTPUT_HANDLE) || has(STD_ERROR_HANDLE);
    fprintf(log, "handles:%s%s%s%s\n", any ? "" : " none", has(STD_INPUT_HANDLE) ? " in" : "",
            has(STD_OUTPUT_HANDLE) ? " out" : "", has(STD_ERROR_HANDLE) ? " err" : "");
    fprintf(log, "console: %s\n", GetConsoleWindow() ? "window" : "none");
    char folder[MAX_PATH + 1];
    DWORD folderLength = GetCurrentDirectoryA(MAX_PATH, folder);
    fprintf(log, "folder: %s\n", folderLength && folderLength < MAX_PATH ? folder : "?");
    static const char* const steering[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "CLASSPATH"};
    int none = 1;
    fprintf(log, "variables:");
    for (int i = 0; i < 4; ++i) {
        if (GetEnvironmentVariableA(steering[i], 0, 0)) {
            fprintf(log, " %s", steering[i]);
            none = 0;
        }
    }
    fprintf(log, "%s\n", none ? " none" : "");
    fclose(log);
    /* Renamed when whole, so that the test never reads it half written. */
    char done[MAX_PATH + 16];
    strcpy(done, path);
    done[strlen(done) - 5] = 0;
    return MoveFileA(path, done) ? 0 : 4;
}
