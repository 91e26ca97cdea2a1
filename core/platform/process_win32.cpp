#include "process.h"

#include "../program.h"
#include "code_page.h"
#include "paths.h"
#include "win32.h"

namespace {

// The program's own path in UTF-16, in the bytes of out; its length in
// units, or 0 when it cannot be had (the last system error says why).
int modulePathUnits(String& out) {
    const DWORD capacity = 32768;
    if (!out.reserve(capacity * sizeof(WCHAR))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    DWORD length = GetModuleFileNameW(0, reinterpret_cast<WCHAR*>(out.data()), capacity);
    return length < capacity ? static_cast<int>(length) : 0;
}

}  // namespace

bool getModulePath(String& out, WindowHandle owner) {
    // Read in UTF-16, whole, then narrowed.
    String wide, path;
    int length = modulePathUnits(wide);
    if (length == 0) {
        notifyError(owner, "Windows exception: %s (errno = %d).\n", "failed to get the module path",
                    static_cast<int>(GetLastError()));
        return false;
    }
    const unsigned short* widePath = reinterpret_cast<const unsigned short*>(wide.text());
    // The folder as a path, in its short form where it needs one; the file
    // name as written where the code page holds it, since that is the name
    // that the program goes by; else its short name.
    if (narrowFilePath(widePath, length, path)) {
        out.swap(path);
        return true;
    }
    if (GetLastError() == outsideCodePage && utf16ToAnsi(widePath, length, path)) {
        notifyError(owner,
                    "Path %s has characters outside the system's code page: move the program, or change the "
                    "language for non-Unicode programs.\n",
                    path.text());
        return false;
    }
    reportOutOfMemory(owner);
    return false;
}

bool getSettingsPath(String& out) {
    String wide, units;
    int length = modulePathUnits(wide);
    const WCHAR* path = reinterpret_cast<const WCHAR*>(wide.text());
    // The '.' of the file name only: C:\my.apps\viewer has no settings file.
    int dot = length;
    while (dot > 0 && path[dot - 1] != '.' && path[dot - 1] != '\\') --dot;
    if (dot == 0 || path[dot - 1] != '.') return false;
    static const WCHAR extension[] = L"ini";
    if (!units.assign(wide.text(), dot * 2) || !units.append(reinterpret_cast<const char*>(extension), 6)) {
        return false;
    }
    return narrowFilePath(reinterpret_cast<const unsigned short*>(units.text()), dot + 3, out) ||
           (GetLastError() == outsideCodePage &&
            utf16ToAnsi(reinterpret_cast<const unsigned short*>(units.text()), dot + 3, out) &&
            (SetLastError(outsideCodePage), false));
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

bool environmentValue(const char* name, String& out) {
    String wideName, value;
    if (!widen(name, wideName)) return false;
    DWORD size = GetEnvironmentVariableW(units(wideName), 0, 0);
    if (size == 0 || !value.reserve(static_cast<int>(size) * 2)) return false;
    DWORD length = GetEnvironmentVariableW(units(wideName), reinterpret_cast<WCHAR*>(value.data()), size);
    if (length == 0 || length >= size) return false;
    value.setLength(static_cast<int>(length) * 2);
    out.swap(value);
    return true;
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
