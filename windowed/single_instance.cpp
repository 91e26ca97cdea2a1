// One instance of an application per user session: a start while a process
// of the same Single Instance name runs brings that process's window forward
// and ends.
//
// The first process creates a named section object in the session's
// namespace ("Local\"), which stands for the application as a named mutex
// would, and holds the first process's id, so that a later start can find
// its windows. The object lives as long as a process holds it: the first
// keeps its handle until it ends.
#include <windows.h>

#include "platform.h"
#include "program.h"
#include "settings.h"
#include "trace.h"
#include "variables.h"

namespace {

// How long a later start waits for the first process to show a window, and
// how often it looks meanwhile.
const DWORD instanceWindowWait = 2000;
const DWORD instanceLookInterval = 50;

struct MainWindowSearch {
    DWORD process;
    HWND found;
};

// The first process's main window: a visible top-level window that no other
// window owns and that is no tool window (as the splash screen is), the
// topmost first.
BOOL CALLBACK findMainWindow(HWND window, LPARAM parameter) {
    MainWindowSearch& search = *reinterpret_cast<MainWindowSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search.process || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) ||
        (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

// Waits for the window of the process whose id the section holds, and
// brings it forward, restored when minimized.
void bringForward(const volatile DWORD* firstProcess) {
    MainWindowSearch search = {0, 0};
    DWORD started = GetTickCount();
    for (;;) {
        search.process = *firstProcess;
        if (search.process) EnumWindows(findMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount() - started >= instanceWindowWait) break;
        Sleep(instanceLookInterval);
    }
    traceNumber("running instance's process", static_cast<int>(search.process));
    if (!search.found) {
        trace("the running instance shows no window: nothing brought forward");
        return;
    }
    // This process was just started by the user, and may set the foreground
    // window; the first process may then do so too, for its own windows.
    AllowSetForegroundWindow(search.process);
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    trace(SetForegroundWindow(search.found) ? "its window brought forward"
                                            : "its window restored, but Windows kept the foreground");
}

}  // namespace

InstanceCheck checkSingleInstance(const SettingsFile& settings) {
    String value, name;
    if (!readSetting(settings, "Java Runtime Environment", "Single Instance", value, 0)) return instanceCheckFailed;
    if (value.empty()) return firstInstance;
    // Object names take no backslash after the namespace's.
    if (!name.assign("Local\\") || !expandVariables(value.text(), settings.programFolder.text(), name) ||
        !name.append(".instance")) {
        notifyError(0, lastSystemError() == outsideCodePage
                           ? "%s in INI file has characters outside the system's code page.\n"
                           : "Cannot read %s from INI file: too long, or out of memory.\n",
                    "Single Instance");
        return instanceCheckFailed;
    }
    for (char* p = name.data() + 6; *p; p = const_cast<char*>(nextChar(p))) {
        if (*p == '\\') *p = '/';
    }
    trace("single instance", name.text());
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, 0, PAGE_READWRITE, 0, sizeof(DWORD), name.text());
    bool running = GetLastError() == ERROR_ALREADY_EXISTS;
    DWORD* shared = section ? static_cast<DWORD*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(DWORD))) : 0;
    if (!shared) {
        // Without the object, every start runs, as without the setting.
        traceNumber("no single instance, system error", lastSystemError());
        return firstInstance;
    }
    if (!running) {
        // The handle stays open until the process ends.
        *shared = GetCurrentProcessId();
        trace("the first instance");
        return firstInstance;
    }
    bringForward(shared);
    return handedToRunningInstance;
}
