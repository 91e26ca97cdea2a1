// The platform layer of the contract launcher: only what a launch from a
// filled-in JavaLauncher touches does real work. Failures are printed the way
// the console program prints them, so that the test can compare exact bytes.
#include <stdio.h>

#include "error_report.h"
#include "java_launcher.h"
#include "platform.h"
#include "program.h"

namespace {

void printError(const char* message) {
    // Standard output is a pipe in the test: flush at once, as the console
    // program's unbuffered writes would, so that nothing is lost when the VM
    // ends the process.
    fputs("Error: ", stdout);
    fputs(message, stdout);
    fputs(" \n", stdout);
    fflush(stdout);
}

}  // namespace

bool isLeadByte(unsigned char) { return false; }

void showError(WindowHandle, const char* message) { printError(message); }

// The launch record arrives filled in: settings, command line and runtime
// discovery are never consulted, so these only have to exist.
bool getModulePath(String&, WindowHandle owner) {
    notifyError(owner, "Windows exception: %s (errno = %d).\n", "failed to get the module path", 0);
    return false;
}

const char* processCommandLine() { return ""; }

bool readProfileString(const char*, const char*, const char*, String& out) {
    out.clear();
    return true;
}

bool fileExists(const char*) { return false; }

bool RegistryKey::openLocalMachine(const char*) { return false; }

bool RegistryKey::readString(const char*, String&) const { return false; }

bool RegistryKey::subkeyNames(StringList&) const { return true; }

void RegistryKey::close() { handle_ = 0; }

bool isCommandLineSpace(unsigned char byte) { return byte == ' ' || (byte >= 9 && byte <= 13); }

bool showSplashUnlessSwitchedOff(JavaLauncher&) { return true; }

void destroySplashScreen(JavaLauncher&) {}
