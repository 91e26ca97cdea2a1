// Gives the process the DPI awareness that dpi_awareness.h chooses.
#include <windows.h>

#include "dpi_awareness.h"
#include "platform.h"
#include "program.h"
#include "settings.h"
#include "trace.h"

namespace {

// What the trace says of each choice.
const char* const awarenessNames[] = {"unaware", "system", "per monitor", "left to Java (sun.java2d.dpiaware)"};

typedef BOOL(WINAPI* SetAwarenessContextFunction)(HANDLE context);

// Sets the process's default awareness: with SetProcessDpiAwarenessContext
// (Windows 10 1703 and later; its contexts are -1 unaware, -2 system, -3 per
// monitor), else with SetProcessDPIAware, which knows only the system's DPI.
// True when the system took it; the last error says why not.
bool applyAwareness(DpiAwareness awareness) {
    SetAwarenessContextFunction setContext = reinterpret_cast<SetAwarenessContextFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")));
    if (setContext) return setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1 - awareness)));
    // Without contexts a process is unaware until it says otherwise.
    return awareness == dpiUnaware || SetProcessDPIAware();
}

}  // namespace

bool setDpiAwareness(const SettingsFile& settings, const VersionNumber& version, const StringList& vmOptions) {
    String setting;
    if (!readSetting(settings, "Java Runtime Environment", "DPI Aware", setting, 0)) return false;
    trace("DPI Aware", setting.text());
    traceNumber("runtime's feature version (0: unknown)", version.components[0]);
    DpiAwareness awareness = chooseDpiAwareness(setting.text(), version, vmOptions);
    trace("DPI awareness", awarenessNames[awareness]);
    if (awareness == dpiLeftToJava) return true;
    if (applyAwareness(awareness)) {
        trace("DPI awareness set");
    } else {
        traceNumber("DPI awareness not set, system error", lastSystemError());
    }
    return true;
}
