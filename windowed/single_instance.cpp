// One instance of an application per user session. The first start of a
// Single Instance name owns a named mutex in the session's namespace
// ("Local\") and a hidden window of that name, which only messages reach. A
// later start finds the window, hands the first its command line, brings the
// first's main window forward and ends; the first calls its Single Instance
// Method with the arguments, on a thread of its own.
#include <windows.h>

#include <stdlib.h>

#include <new>

#include "java_launcher.h"
#include "jvm.h"
#include "platform.h"
#include "profile.h"
#include "program.h"
#include "settings.h"
#include "trace.h"
#include "variables.h"

namespace {

const WCHAR serverClassName[] = L"TandemInstanceServer";
const char instanceSection[] = "Java Runtime Environment";

// Marks the command line that a later start hands over in WM_COPYDATA.
const ULONG_PTR commandLineData = 0x544E444D;
// The longest command line that Windows gives a process, in bytes, with its
// ending zero.
const DWORD largestCommandLine = 32768 * sizeof(WCHAR);
// Posted by the server's window to itself with a handed-over command line.
const UINT handedOverMessage = WM_APP;

// How long a later start waits for the first one's windows, by the clock,
// and how often it looks meanwhile; how long it lets the first take the
// command line.
const DWORD instanceWindowWait = 2000;
const DWORD instanceLookInterval = 50;
const UINT handOverTimeout = 5000;

// What the first instance serves later starts with. It lives, with its
// thread, until the process ends.
struct InstanceServer {
    // The method to call, empty without one.
    String method;
    // Set once main's thread has made the VM; until then handed-over
    // arguments wait.
    HANDLE vmCreated;
    JavaVM_* vm;
    // After a method that is not there, the later arguments are dropped.
    bool methodMissing;
    // The window's name: the instance's, in UTF-16.
    String name;
};

InstanceServer* server;

// A command line that the window queued for itself. Any process of the
// session may post to the window: a posted message is taken only when it
// names one of these. Only the server's thread touches them.
struct QueuedLine {
    QueuedLine* next;
    WCHAR text[1];
};
QueuedLine* queuedLines;

// Takes line out of the queue; false when the window never queued it.
bool dequeue(const QueuedLine* line) {
    for (QueuedLine** at = &queuedLines; *at; at = &(*at)->next) {
        if (*at == line) {
            *at = line->next;
            return true;
        }
    }
    return false;
}

// Calls the method with the command line that a later start handed over,
// once the VM exists.
void serveCommandLine(InstanceServer& served, const WCHAR* commandLine) {
    StringList arguments;
    bool split = splitCommandLine(reinterpret_cast<const unsigned short*>(commandLine), arguments);
    traceNumber("a later start handed over its arguments", arguments.count());
    if (served.method.empty() || served.methodMissing || !split) {
        trace(served.method.empty() ? "no Single Instance Method: the arguments are dropped"
                                    : "the arguments are dropped");
        return;
    }
    WaitForSingleObject(served.vmCreated, INFINITE);
    if (!callLaterStartMethod(served.vm, served.method.text(), arguments)) served.methodMissing = true;
}

LRESULT CALLBACK serverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        // Copied, and answered at once: the later start waits for the answer,
        // not for the method.
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != commandLineData || !data->lpData || data->cbData % sizeof(WCHAR) ||
            data->cbData >= largestCommandLine) {
            return FALSE;
        }
        QueuedLine* line = static_cast<QueuedLine*>(malloc(sizeof(QueuedLine) + data->cbData));
        if (!line) return FALSE;
        memcpy(line->text, data->lpData, data->cbData);
        line->text[data->cbData / sizeof(WCHAR)] = 0;
        line->next = queuedLines;
        queuedLines = line;
        if (!PostMessageW(window, handedOverMessage, 0, reinterpret_cast<LPARAM>(line))) {
            dequeue(line);
            free(line);
            return FALSE;
        }
        return TRUE;
    }
    if (message == handedOverMessage) {
        QueuedLine* line = reinterpret_cast<QueuedLine*>(lParam);
        if (!dequeue(line)) {
            trace("a message that the window did not queue is ignored");
            return 0;
        }
        serveCommandLine(*server, line->text);
        free(line);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The server's thread: its window, only for messages, and its message loop.
DWORD WINAPI serve(void*) {
    WNDCLASSEXW windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = serverProcedure;
    windowClass.hInstance = GetModuleHandleW(0);
    windowClass.lpszClassName = serverClassName;
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, serverClassName, reinterpret_cast<const WCHAR*>(server->name.text()), 0, 0, 0,
                                  0, 0, HWND_MESSAGE, 0, windowClass.hInstance, 0);
    if (!window) {
        traceNumber("no window for later starts, system error", static_cast<int>(GetLastError()));
        return 0;
    }
    MSG message;
    while (GetMessageW(&message, 0, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

// Starts serving later starts; without it, they run as starts of their own
// would not: they find no window and end.
void startServer(String& name, String& method) {
    void* storage = malloc(sizeof(InstanceServer));
    if (!storage) return;
    InstanceServer* served = new (storage) InstanceServer();
    served->method.swap(method);
    served->name.swap(name);
    served->vmCreated = CreateEventA(0, TRUE, FALSE, 0);
    server = served;
    HANDLE thread = served->vmCreated ? CreateThread(0, 0, serve, 0, 0, 0) : 0;
    if (!thread) {
        traceNumber("no thread for later starts, system error", static_cast<int>(GetLastError()));
        return;
    }
    CloseHandle(thread);
}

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

// True once the time since started is spent; else waits a little first.
bool waitedEnough(DWORD started) {
    if (GetTickCount() - started >= instanceWindowWait) return true;
    Sleep(instanceLookInterval);
    return false;
}

// A later start: hands the first instance the command line and brings its
// main window forward, restored when minimized. Both windows are waited for,
// a little, from the moment the later start knew of the first.
void handOver(const WCHAR* name) {
    DWORD started = GetTickCount();
    HWND serverWindow;
    for (;;) {
        serverWindow = FindWindowExW(HWND_MESSAGE, 0, serverClassName, name);
        if (serverWindow || waitedEnough(started)) break;
    }
    if (!serverWindow) {
        trace("the running instance takes no later starts yet: nothing handed over");
        return;
    }
    MainWindowSearch search = {0, 0};
    GetWindowThreadProcessId(serverWindow, &search.process);
    traceNumber("running instance's process", static_cast<int>(search.process));
    // This process was just started by the user, and may set the foreground
    // window; so may the first process from now on, for its own windows.
    AllowSetForegroundWindow(search.process);
    const WCHAR* commandLine = GetCommandLineW();
    COPYDATASTRUCT data = {commandLineData, static_cast<DWORD>(lstrlenW(commandLine) * sizeof(WCHAR)),
                           const_cast<WCHAR*>(commandLine)};
    DWORD_PTR taken = 0;
    bool handed = SendMessageTimeoutW(serverWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                      SMTO_ABORTIFHUNG, handOverTimeout, &taken) &&
                  taken;
    trace(handed ? "the arguments handed to the running instance" : "the running instance took no arguments");
    for (;;) {
        EnumWindows(findMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found || waitedEnough(started)) break;
    }
    if (!search.found) {
        trace("the running instance shows no window: nothing brought forward");
        return;
    }
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    trace(SetForegroundWindow(search.found) ? "its window brought forward"
                                            : "its window restored, but Windows kept the foreground");
}

}  // namespace

InstanceCheck checkSingleInstance(const SettingsFile& settings, WindowHandle owner) {
    ProfileValue value;
    String name, method, written;
    if (!findSetting(settings, instanceSection, "Single Instance", value)) {
        notifyError(owner, "Cannot read %s from INI file: too long, or out of memory.\n", "Single Instance");
        return instanceCheckFailed;
    }
    if (value.count == 0) return firstInstance;
    // The name in UTF-16, so that any character names the application;
    // object names take no backslash after the namespace's.
    static const unsigned short prefix[] = {'L', 'o', 'c', 'a', 'l', '\\'};
    if (!name.assign(reinterpret_cast<const char*>(prefix), sizeof prefix) ||
        !expandVariables(value.units, value.count, settings.programFolder.text(), name) || !name.append("\0", 2)) {
        reportOutOfMemory(owner);
        return instanceCheckFailed;
    }
    if (!readSetting(settings, instanceSection, "Single Instance Method", method, owner)) return instanceCheckFailed;
    WCHAR* units = reinterpret_cast<WCHAR*>(name.data());
    for (WCHAR* p = units + 6; *p; ++p) {
        if (*p == '\\') *p = '/';
    }
    // The mutex's name is told apart by case, the window's is not: both
    // are taken in upper case, so that one name is one instance (the same
    // folder, %EXEDIR%, in another case too).
    CharUpperBuffW(units + 6, static_cast<DWORD>(lstrlenW(units + 6)));
    if (writtenValue(settings, instanceSection, "Single Instance", written)) trace("single instance", written.text());
    HANDLE mutex = CreateMutexW(0, FALSE, units);
    if (!mutex) {
        // Without the mutex, every start runs, as without the setting.
        traceNumber("no single instance, system error", static_cast<int>(GetLastError()));
        return firstInstance;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        handOver(units);
        return handedToRunningInstance;
    }
    // The mutex stays this process's until it ends.
    trace("the first instance");
    if (!method.empty()) trace("Single Instance Method", method.text());
    startServer(name, method);
    return firstInstance;
}

void serveLaterStarts(JavaVM_* vm) {
    if (!server) return;
    server->vm = vm;
    SetEvent(server->vmCreated);
}
