// tandem: the console launcher. Failures are told on standard output.
#include <windows.h>

#include "arguments.h"
#include "java_launcher.h"
#include "program.h"
#include "trace.h"

namespace {

// Writes "Error: <message> " and a line end to standard output in one piece,
// with every line feed as CR LF, as the C runtime's text mode writes it. A
// failed write is ignored.
void printError(const char* message) {
    String line;
    bool whole = line.assign("Error: ");
    for (const char* p = message; whole && *p; ++p) whole = (*p != '\n' || line.append('\r')) && line.append(*p);
    DWORD written;
    if (whole && line.append(" \r\n")) {
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.text(), static_cast<DWORD>(line.length()), &written, 0);
    }
}

}  // namespace

void showError(WindowHandle, const char* message) { printError(message); }

bool isCommandLineSpace(unsigned char byte) { return isAsciiSpace(byte); }

void showSplashUnlessSwitchedOff(JavaLauncher&, const SettingsFile&) {}

void destroySplashScreen(JavaLauncher&) {}

bool vmOutputReachesUser() { return true; }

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
