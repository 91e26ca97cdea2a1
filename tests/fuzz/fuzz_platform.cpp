// The platform functions the fuzzed core sources call, answered natively.
#include "fuzz.h"

#include <stdio.h>
#include <stdlib.h>

#include "java_launcher.h"
#include "vm_library.h"
#include "platform.h"
#include "program.h"
#include "settings.h"

const char* fuzzModulePath = "";
int fuzzMessages = 0;

void fuzzFailed(const char* condition, const char* file, int line) {
    fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    abort();
}

std::vector<size_t> characterStarts(const char* text) {
    std::vector<size_t> starts;
    const char* p = text;
    for (; *p; p = nextChar(p)) starts.push_back(static_cast<size_t>(p - text));
    starts.push_back(static_cast<size_t>(p - text));
    return starts;
}

// Code page 932 (Shift-JIS): its trail bytes include '\\' (0x5C), so a scan
// that steps by bytes rather than characters shows.
bool isLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool getModulePath(String& out, WindowHandle) { return out.assign(fuzzModulePath); }

// Latin-1 both ways: each byte is one unit, and a unit above 0xFF is outside
// the code page.
int ansiToUtf16(const char* text, int length, unsigned short* out) {
    for (int i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
    return length > 0 ? length : 0;
}

bool utf16ToAnsiExactly(const unsigned short* units, int count, String& out) {
    String text;
    for (int i = 0; i < count; ++i) {
        if (units[i] > 0xFF || !text.append(static_cast<char>(units[i]))) return false;
    }
    out.swap(text);
    return true;
}

// Paths are narrowed as any value: the fake file system has no short names.
bool narrowPaths(const unsigned short* value, int count, String& out) { return utf16ToAnsiExactly(value, count, out); }

void showError(WindowHandle, const char*) { ++fuzzMessages; }

// What environmentVariable answers: the targets set it.
const char* (*fuzzEnvironment)(const char* name) = 0;

bool environmentVariable(const char* name, String& out) {
    const char* value = fuzzEnvironment ? fuzzEnvironment(name) : 0;
    return value && *value && out.assign(value);
}

// The rest of the platform is never reached by the targets; it only has to
// exist for the core's sources to link.
const unsigned short* processCommandLine() {
    static const unsigned short none[] = {0};
    return none;
}
bool fileExists(const char*) { return false; }
bool setCurrentFolder(const char*) { return false; }
bool readFileStart(const char*, int, String&) { return false; }
bool readWholeFile(const char*, int, String&) { return false; }
bool listFiles(const char*, NameFilter, StringList&) { return true; }
bool getSettingsPath(String& out) { return settingsPathFromModulePath(fuzzModulePath, out); }
bool environmentValue(const char*, String&) { return false; }
bool longFormFits(const char*, String& shown) {
    shown.clear();
    return true;
}
int lastSystemError() { return 2; }
bool RegistryKey::open(RegistryRoot, const char*) { return false; }
bool RegistryKey::readString(const char*, String&) const { return false; }
bool RegistryKey::subkeyNames(StringList&) const { return true; }
void RegistryKey::close() { handle_ = 0; }
bool isCommandLineSpace(unsigned short unit) { return unit == ' '; }
bool setDpiAwareness(const SettingsFile&, const VersionNumber&, const StringList&) { return true; }

InstanceCheck checkSingleInstance(const SettingsFile&, WindowHandle) { return firstInstance; }

void serveLaterStarts(JavaVM_*) {}

void showSplashUnlessSwitchedOff(JavaLauncher&, const SettingsFile&) {}
void destroySplashScreen(JavaLauncher&) {}
bool loadVmLibrary(const char*, VmLibrary&, WindowHandle) { return false; }
const char folderSeparator = '\\';
const char pathListSeparator = ';';
const char programSuffix[] = ".exe";
bool fileStamp(const char*, FileStamp&) { return false; }
bool makeFolder(const char*) { return false; }
bool renameFile(const char*, const char*) { return false; }
bool deleteFile(const char*) { return false; }
bool ProcessLock::take(const char*) { return false; }
bool startInBackground(const StringList&, const char*, const char* const*, const ProcessLock&) { return false; }
bool makePrivateFolder(const char*) { return false; }
bool currentFolder(String&) { return false; }
bool onlyUserMayWrite(const char*) { return false; }
bool freeSpace(const char*, long long&) { return false; }
bool writeNewFile(const char*, const char*, int) { return false; }
FileReader::~FileReader() {}
bool FileReader::open(const char*) { return false; }
bool FileReader::read(long long, int, String&) const { return false; }
bool holdsFolder(const char*) { return false; }
