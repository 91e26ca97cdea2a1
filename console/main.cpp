// tandem: the console launcher. Failures are told on standard output.
#include <windows.h>

#include "arguments.h"
#include "java_launcher.h"
#include "program.h"

namespace {

// Writes text to standard output with every line feed as CR LF, as the C
// runtime's text mode writes it. A failed write is ignored.
void writeOutput(const char* text, int length) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    char buffer[256];
    int used = 0;
    DWORD written;
    for (int i = 0; i < length; ++i) {
        if (used > static_cast<int>(sizeof buffer) - 2) {
            WriteFile(output, buffer, used, &written, 0);
            used = 0;
        }
        if (text[i] == '\n') buffer[used++] = '\r';
        buffer[used++] = text[i];
    }
    if (used > 0) WriteFile(output, buffer, used, &written, 0);
}

void printError(const char* message) {
    writeOutput("Error: ", 7);
    int length = 0;
    while (message[length]) ++length;
    writeOutput(message, length);
    writeOutput(" \n", 2);
}

}  // namespace

void showError(WindowHandle, const char* message) { printError(message); }

bool isCommandLineSpace(unsigned char byte) { return isAsciiSpace(byte); }

bool showSplashUnlessSwitchedOff(JavaLauncher&) { return true; }

void destroySplashScreen(JavaLauncher&) {}

static int tandemMain() {
    JavaLauncher launcher;
    SetThreadLocale(GetSystemDefaultLCID());
    int status = -1;
    if (launcher.prepare()) status = launcher.run();
    return status;
}

// The process starts here, without the C runtime's start-up code: nothing of
// it is needed, and leaving it out keeps the program small.
extern "C" __attribute__((force_align_arg_pointer, externally_visible)) void tandemStart() { ExitProcess(static_cast<UINT>(tandemMain())); }
