// The platform layer of the contract launcher: only what a launch from a
// filled-in JavaLauncher touches does real work. Failures are printed the way
// the console program prints them, so that the test can compare exact bytes.
#include <stdio.h>
#include <string.h>
#include <wchar.h>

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

bool environmentVariable(const char*, String&) { return false; }

bool readFileStart(const char*, int, String&) { return false; }

// No file is there: ERROR_FILE_NOT_FOUND.
int lastSystemError() { return 2; }

// The bytes are decoded with the locale's character set, as Windows decodes
// them with its ANSI code page; wchar_t is UTF-32 here, so characters past
// U+FFFF become surrogate pairs. Each byte yields at most one unit, except
// that a four-byte sequence yields two.
int ansiToUtf16(const char* text, int length, unsigned short* out) {
    mbstate_t state;
    memset(&state, 0, sizeof state);
    int count = 0;
    for (int i = 0; i < length;) {
        wchar_t c;
        size_t used = mbrtowc(&c, text + i, static_cast<size_t>(length - i), &state);
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            c = 0xFFFD;
            used = 1;
            memset(&state, 0, sizeof state);
        } else if (used == 0) {
            used = 1;
        }
        i += static_cast<int>(used);
        unsigned int code = static_cast<unsigned int>(c);
        if (code > 0xFFFF) {
            code -= 0x10000;
            out[count++] = static_cast<unsigned short>(0xD800 + (code >> 10));
            out[count++] = static_cast<unsigned short>(0xDC00 + (code & 0x3FF));
        } else {
            out[count++] = static_cast<unsigned short>(code);
        }
    }
    return count;
}

bool RegistryKey::open(RegistryRoot, const char*) { return false; }

bool RegistryKey::readString(const char*, String&) const { return false; }

bool RegistryKey::subkeyNames(StringList&) const { return true; }

void RegistryKey::close() { handle_ = 0; }

bool isCommandLineSpace(unsigned char byte) { return byte == ' ' || (byte >= 9 && byte <= 13); }

void showSplashUnlessSwitchedOff(JavaLauncher&, const SettingsFile&) {}

void destroySplashScreen(JavaLauncher&) {}
