/* splash_probe.dll: installed as a runtime's jvm.dll in front of the test
 * double, which it loads from double\jvm.dll beside itself and passes every
 * call on to. Inside the launcher's own process it can see what no outside
 * observer can time exactly: whether the splash window exists when the VM is
 * created and when it is destroyed. It appends one line per step to
 * probe.log beside itself: "create splash=<state>" and
 * "destroy splash=<state>", where state is visible, hidden or none. */
#define _JNI_IMPLEMENTATION_
#include <jni.h>
#include <string.h>
#include <windows.h>

typedef jint(JNICALL* CreateFunction)(JavaVM**, void**, void*);
typedef jint(JNICALL* InitArgsFunction)(void*);

static char folder[MAX_PATH];
static HMODULE realLibrary;
static struct JNIInvokeInterface_ vmTable;
static jint(JNICALL* realDestroy)(JavaVM*);

static BOOL findFolder(void) {
    HMODULE self = 0;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)&findFolder, &self)) {
        return FALSE;
    }
    DWORD length = GetModuleFileNameA(self, folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) return FALSE;
    char* slash = strrchr(folder, '\\');
    if (!slash) return FALSE;
    slash[1] = 0;
    return TRUE;
}

static const char* splashState(void) {
    HWND window = 0;
    while ((window = FindWindowExA(0, window, "SplashScreenWindow", 0)) != 0) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return IsWindowVisible(window) ? "visible" : "hidden";
    }
    return "none";
}

static void note(const char* step) {
    char path[MAX_PATH + 16], line[64];
    if (!folder[0] && !findFolder()) ExitProcess(98);
    strcpy(path, folder);
    strcat(path, "probe.log");
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, 0, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    DWORD written = 0;
    int length = wsprintfA(line, "%s splash=%s\n", step, splashState());
    /* A probe that cannot report must not let a test pass. */
    if (file == INVALID_HANDLE_VALUE || !WriteFile(file, line, (DWORD)length, &written, 0)) ExitProcess(98);
    CloseHandle(file);
}

static FARPROC realFunction(const char* name) {
    if (!realLibrary) {
        char path[MAX_PATH + 16];
        if (!folder[0] && !findFolder()) ExitProcess(98);
        strcpy(path, folder);
        strcat(path, "double\\jvm.dll");
        realLibrary = LoadLibraryA(path);
        if (!realLibrary) ExitProcess(98);
    }
    FARPROC function = GetProcAddress(realLibrary, name);
    if (!function) ExitProcess(98);
    return function;
}

static jint JNICALL destroyJavaVM(JavaVM* vm) {
    note("destroy");
    return realDestroy(vm);
}

JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
    note("create");
    jint result = ((CreateFunction)realFunction("JNI_CreateJavaVM"))(vm, env, args);
    if (result == JNI_OK) {
        vmTable = ***vm;
        realDestroy = vmTable.DestroyJavaVM;
        vmTable.DestroyJavaVM = destroyJavaVM;
        **vm = &vmTable;
    }
    return result;
}

JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
    return ((InitArgsFunction)realFunction("JNI_GetDefaultJavaVMInitArgs"))(args);
}
