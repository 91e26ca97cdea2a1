// tandem: the console launcher. Failures are told on standard output.
#include <windows.h>

#include "arguments.h"
#include "java_launcher.h"
#include "platform.h"
#include "program.h"
#include "trace.h"

namespace {

// Writes "Error: <message> " and a line end to standard output in one piece,
// with every line feed as CR LF, as the C runtime's text mode writes it. A
// console gets the characters: it would read bytes in its own code page (the
// OEM one), not in the ANSI one of the message. Anywhere else the bytes go
// as they are. A failed write is ignored.
void printError(const char* message) {
    String line;
    bool whole = line.assign("Error: ");
    for (const char* p = message; whole && *p; ++p) whole = (*p != '\n' || line.append('\r')) && line.append(*p);
    if (!whole || !line.append(" \r\n")) return;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written, mode;
    String units;
    if (GetConsoleMode(output, &mode) && units.reserve(2 * line.length())) {
        WCHAR* text = reinterpret_cast<WCHAR*>(units.data());
        int count = ansiToUtf16(line.text(), line.length(), reinterpret_cast<unsigned short*>(text));
        if (WriteConsoleW(output, text, static_cast<DWORD>(count), &written, 0)) return;
    }
    WriteFile(output, line.text(), static_cast<DWORD>(line.length()), &written, 0);
}

}  // namespace

void showError(WindowHandle, const char* message) { printError(message); }

bool isCommandLineSpace(unsigned short unit) { return unit < 0x80 && isAsciiSpace(static_cast<unsigned char>(unit)); }

// Its process keeps the system's default awareness.
bool setDpiAwareness(const SettingsFile&, const VersionNumber&, const StringList&) { return true; }

// Scripts and shells start the console program, and expect each start to
// run: it is never a single instance.
InstanceCheck checkSingleInstance(const SettingsFile&, WindowHandle) { return firstInstance; }

void serveLaterStarts(JavaVM_*) {}

void showSplashUnlessSwitchedOff(JavaLauncher&, const SettingsFile&) {}

void destroySplashScreen(JavaLauncher&) {}

bool vmOutputReachesUser() { return true; }

void waitForThread(void* thread) { WaitForSingleObject(thread, INFINITE); }

static int tandemMain() {
    JavaLauncher launcher;
    SetThreadLocale(GetSystemDefaultLCID());
    int status = -1;
    if (launcher.prepare()) status = launcher.run();
    traceNumber("exit code", status);
    return status;
}

// The process starts here, without the C runtime's start-up code: nothing of
// it is needed, and leaving it out keeps the program small.
extern "C" __attribute__((force_align_arg_pointer, externally_visible)) void tandemStart() { ExitProcess(static_cast<UINT>(tandemMain())); }
