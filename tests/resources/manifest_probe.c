/* manifest_probe.dll: installed as a runtime's jvm.dll, it looks from inside
 * the launcher's process at what Windows made of the program's manifest,
 * writes one line per finding to manifest.log beside itself, and ends the
 * process with exit code 7 where a VM would be created:
 *   version <major>.<minor>       the Windows version GetVersionEx tells the program
 *   runlevel <level> <uiAccess>   the requested execution level (1 is asInvoker, 0 none)
 *   longPathAware <value>         the setting as the program's context holds it, "-" if absent
 *   dpiAware <value>              the same for the two DPI awareness settings
 *   dpiAwareness <value>
 *   comctl32 <0|1> <0|1> <path>   whether the context redirects comctl32.dll and the
 *                                 Button class (an error box's buttons) to the Common
 *                                 Controls 6, and the file of the comctl32.dll the
 *                                 program loaded, "-" if none
 * Every query without a context handle reads the process's own context, the
 * one made from the program's manifest. */
#define _JNI_IMPLEMENTATION_
#include <jni.h>
#include <string.h>
#include <windows.h>

typedef BOOL(WINAPI* SettingsFunction)(DWORD, HANDLE, PCWSTR, PCWSTR, PWSTR, SIZE_T, SIZE_T*);

static HANDLE logFile = INVALID_HANDLE_VALUE;

static void openLog(void) {
    char path[MAX_PATH + 16];
    HMODULE self = 0;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)&openLog, &self)) {
        ExitProcess(98);
    }
    DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    char* slash = length && length < MAX_PATH ? strrchr(path, '\\') : 0;
    if (!slash) ExitProcess(98);
    strcpy(slash + 1, "manifest.log");
    logFile = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (logFile == INVALID_HANDLE_VALUE) ExitProcess(98);
}

static void line(const char* text) {
    DWORD written = 0;
    /* A probe that cannot report must not let a test pass. */
    if (!WriteFile(logFile, text, (DWORD)strlen(text), &written, 0) || !WriteFile(logFile, "\n", 1, &written, 0)) {
        ExitProcess(98);
    }
}

static void version(void) {
    char text[64];
    OSVERSIONINFOW info;
    memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info)) ExitProcess(98);
#pragma GCC diagnostic pop
    wsprintfA(text, "version %lu.%lu", info.dwMajorVersion, info.dwMinorVersion);
    line(text);
}

static void runLevel(void) {
    char text[64];
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level;
    SIZE_T size = 0;
    memset(&level, 0, sizeof level);
    if (!QueryActCtxW(0, 0, 0, RunlevelInformationInActivationContext, &level, sizeof level, &size)) {
        wsprintfA(text, "runlevel error %lu", GetLastError());
    } else {
        wsprintfA(text, "runlevel %d %lu", (int)level.RunLevel, level.UiAccess);
    }
    line(text);
}

static void setting(const char* label, const WCHAR* space, const WCHAR* name) {
    char text[128];
    WCHAR value[32];
    SIZE_T size = 0;
    SettingsFunction query =
        (SettingsFunction)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryActCtxSettingsW");
    if (!query) ExitProcess(98);
    if (query(0, 0, space, name, value, sizeof value / sizeof value[0], &size)) {
        wsprintfA(text, "%s %ls", label, value);
    } else {
        wsprintfA(text, "%s -", label);
    }
    line(text);
}

static void commonControls(void) {
    char text[MAX_PATH + 32];
    char path[MAX_PATH] = "-";
    ACTCTX_SECTION_KEYED_DATA data;
    memset(&data, 0, sizeof data);
    data.cbSize = sizeof data;
    BOOL library = FindActCtxSectionStringW(0, 0, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &data);
    memset(&data, 0, sizeof data);
    data.cbSize = sizeof data;
    BOOL button = FindActCtxSectionStringW(0, 0, ACTIVATION_CONTEXT_SECTION_WINDOW_CLASS_REDIRECTION, L"Button", &data);
    HMODULE module = GetModuleHandleA("comctl32.dll");
    if (module && !GetModuleFileNameA(module, path, MAX_PATH)) ExitProcess(98);
    wsprintfA(text, "comctl32 %d %d %s", library ? 1 : 0, button ? 1 : 0, path);
    line(text);
}

JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
    (void)args;
    return JNI_ERR;
}

JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
    (void)vm, (void)env, (void)args;
    openLog();
    version();
    runLevel();
    setting("longPathAware", L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"longPathAware");
    setting("dpiAware", L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware");
    setting("dpiAwareness", L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness");
    commonControls();
    CloseHandle(logFile);
    ExitProcess(7);
}
