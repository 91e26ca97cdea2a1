#include "process.h"

#include "../program.h"
#include "code_page.h"
#include "paths.h"
#include "win32.h"

bool getModulePath(String& out, WindowHandle owner) {
    // Read in UTF-16, whole, then narrowed.
    const DWORD capacity = 32768;
    String wide, path, name;
    if (!wide.reserve(capacity * sizeof(WCHAR))) {
        reportOutOfMemory(owner);
        return false;
    }
    WCHAR* widePath = reinterpret_cast<WCHAR*>(wide.data());
    DWORD length = GetModuleFileNameW(0, widePath, capacity);
    if (length == 0 || length >= capacity) {
        notifyError(owner, "Windows exception: %s (errno = %d).\n", "failed to get the module path",
                    static_cast<int>(GetLastError()));
        return false;
    }
    // The folder as a path, in its short form where it needs one; the file
    // name as written, since the settings file is named after it (its short
    // form would name another settings file).
    int folder = static_cast<int>(length);
    while (folder > 0 && widePath[folder - 1] != '\\') --folder;
    if (narrowPath(reinterpret_cast<const unsigned short*>(widePath), folder, path) &&
        narrowExactly(widePath + folder, static_cast<int>(length) - folder, name)) {
        if (path.append(name.text(), name.length())) {
            out.swap(path);
            return true;
        }
    } else if (GetLastError() == outsideCodePage &&
               utf16ToAnsi(reinterpret_cast<const unsigned short*>(widePath), static_cast<int>(length), path)) {
        notifyError(owner,
                    "Path %s has characters outside the system's code page: move the program, or change the "
                    "language for non-Unicode programs.\n",
                    path.text());
        return false;
    }
    reportOutOfMemory(owner);
    return false;
}

const unsigned short* processCommandLine() { return reinterpret_cast<const unsigned short*>(GetCommandLineW()); }

bool environmentVariable(const char* name, String& out) {
    SetLastError(ERROR_SUCCESS);
    String wideName, value;
    if (!widen(name, wideName)) return false;
    DWORD size = GetEnvironmentVariableW(units(wideName), 0, 0);
    if (size == 0 || !value.reserve(static_cast<int>(size) * 2)) return false;
    DWORD length = GetEnvironmentVariableW(units(wideName), reinterpret_cast<WCHAR*>(value.data()), size);
    return length != 0 && length < size &&
           narrowPath(reinterpret_cast<const unsigned short*>(value.text()), static_cast<int>(length), out);
}

int lastSystemError() { return static_cast<int>(GetLastError()); }

int processId() { return static_cast<int>(GetCurrentProcessId()); }

bool runOnNewThread(ThreadWork work, void* context, size_t stackSize) {
    // A new thread belongs to no COM apartment until it enters one, and the
    // launcher makes no multithreaded one that it would join by default.
    HANDLE thread = CreateThread(0, stackSize, work, context, STACK_SIZE_PARAM_IS_A_RESERVATION, 0);
    if (!thread) return false;
    waitForThread(thread);
    CloseHandle(thread);
    return true;
}
