// The platform functions of core/platform.h, core/program.h,
// core/error_report.h and core/jvm.h, answered from the scripted FakePlatform.
#include "fake_platform.h"

#include <ctype.h>
#include <string.h>

#include "arguments.h"
#include "java_launcher.h"
#include "vm_library.h"
#include "platform.h"
#include "program.h"

FakePlatform fake;

const char javaRegistrationKey[] = "Software\\JavaSoft\\Java Runtime Environment";

std::string lowered(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

namespace {

std::string profileKey(const char* path, const char* section, const char* key) {
    return lowered(std::string(path) + "|" + section + "|" + key);
}

}  // namespace

void FakePlatform::setProfile(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& value) {
    profile[profileKey(path.c_str(), section.c_str(), key.c_str())] = value;
}

FakeRegistryKey& FakePlatform::key(const std::string& path) { return registry[lowered(path)]; }

FakeRegistryKey& FakePlatform::userKey(const std::string& path) { return userRegistry[lowered(path)]; }

void FakePlatform::setFile(const std::string& path, const std::string& bytes, long long time) {
    files.push_back(path);
    contents[lowered(path)] = bytes;
    times[lowered(path)] = time;
}

// A double-byte code page like Shift-JIS (932), whose trail bytes include
// '\\' (0x5C), so that scans which step by bytes rather than characters show.
bool isLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool getModulePath(String& out, WindowHandle owner) {
    if (fake.modulePathFails) {
        notifyError(owner, "Windows exception: %s (errno = %d).\n", "failed to get the module path", 5);
        return false;
    }
    return out.assign(fake.modulePath.c_str());
}

const char* processCommandLine() { return fake.commandLine.c_str(); }

bool readProfileString(const char* path, const char* section, const char* key, String& out) {
    auto found = fake.profile.find(profileKey(path, section, key));
    return out.assign(found == fake.profile.end() ? "" : found->second.c_str());
}

bool environmentVariable(const char* name, String& out) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    auto found = fake.environment.find(upper);
    if (found == fake.environment.end() || found->second.empty()) return false;
    return out.assign(found->second.c_str(), static_cast<int>(found->second.size()));
}

bool readFileStart(const char* path, int limit, String& out) {
    auto found = fake.contents.find(lowered(path));
    if (found == fake.contents.end()) return false;
    int length = static_cast<int>(found->second.size());
    return out.assign(found->second.data(), length < limit ? length : limit);
}

int lastSystemError() { return fake.readError; }

// No search: a name is read as given.
bool searchFile(const char*, char*, int) { return false; }

// Latin-1: each byte is one unit.
int ansiToUtf16(const char* text, int length, unsigned short* out) {
    for (int i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
    return length > 0 ? length : 0;
}

bool fileExists(const char* path) {
    std::string wanted = lowered(path);
    for (const std::string& file : fake.files) {
        if (lowered(file) == wanted) return true;
    }
    return false;
}

const char folderSeparator = '\\';
const char pathListSeparator = ';';
const char programSuffix[] = ".exe";

namespace {

bool isFolder(const std::string& path) {
    for (const std::string& folder : fake.folders) {
        if (lowered(folder) == lowered(path)) return true;
    }
    return false;
}

int fileIndex(const std::string& path) {
    for (size_t i = 0; i < fake.files.size(); ++i) {
        if (lowered(fake.files[i]) == lowered(path)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

bool fileStamp(const char* path, FileStamp& out) {
    if (isFolder(path)) {
        out = FileStamp{0, 0, true};
        return true;
    }
    if (fileIndex(path) < 0) return false;
    out = FileStamp{static_cast<long long>(fake.contents[lowered(path)].size()), fake.times[lowered(path)], false};
    return true;
}

bool makeFolder(const char* path) {
    if (!isFolder(path)) {
        if (fake.folderMakingFails) return false;
        fake.folders.push_back(path);
    }
    return true;
}

bool listFolder(const char* folder, const char* prefix, StringList& names) {
    std::string start = lowered(std::string(folder) + "\\");
    for (const std::string& file : fake.files) {
        if (lowered(file).compare(0, start.size(), start) != 0) continue;
        std::string name = file.substr(start.size());
        if (name.find('\\') == std::string::npos && name.compare(0, strlen(prefix), prefix) == 0 &&
            !names.append(name.c_str())) {
            return false;
        }
    }
    return true;
}

bool renameFile(const char* from, const char* to) {
    int index = fileIndex(from);
    if (index < 0 || fileIndex(to) >= 0) return false;
    fake.files[index] = to;
    fake.contents[lowered(to)] = fake.contents[lowered(from)];
    fake.times[lowered(to)] = fake.times[lowered(from)];
    fake.contents.erase(lowered(from));
    fake.times.erase(lowered(from));
    return true;
}

bool deleteFile(const char* path) {
    int index = fileIndex(path);
    if (index < 0) return false;
    fake.files.erase(fake.files.begin() + index);
    fake.contents.erase(lowered(path));
    fake.times.erase(lowered(path));
    return true;
}

bool holdLock(const char* path) {
    for (const std::string& held : fake.heldLocks) {
        if (lowered(held) == lowered(path)) return false;
    }
    fake.locks.push_back(path);
    return true;
}

bool startProgram(const StringList& arguments) {
    fake.started.push_back(entries(arguments));
    return true;
}

bool RegistryKey::open(RegistryRoot root, const char* path) {
    close();
    auto& registry = root == currentUser ? fake.userRegistry : fake.registry;
    auto found = registry.find(lowered(path));
    if (found == registry.end()) return false;
    handle_ = &found->second;
    return true;
}

bool RegistryKey::readString(const char* name, String& out) const {
    if (!handle_) return false;
    const FakeRegistryKey& key = *static_cast<const FakeRegistryKey*>(handle_);
    auto found = key.values.find(lowered(name));
    if (found == key.values.end()) return false;
    return out.assign(found->second.c_str());
}

bool RegistryKey::subkeyNames(StringList& names) const {
    if (!handle_) return true;
    for (const std::string& name : static_cast<const FakeRegistryKey*>(handle_)->subkeys) {
        if (!names.append(name.c_str())) return false;
    }
    return true;
}

void RegistryKey::close() { handle_ = 0; }

void showError(WindowHandle, const char* message) { fake.messages.push_back(message); }

bool isCommandLineSpace(unsigned char byte) { return isAsciiSpace(byte); }

void showSplashUnlessSwitchedOff(JavaLauncher&, const SettingsFile&) {}

void destroySplashScreen(JavaLauncher&) {}

// The tests never start a VM.
bool loadVmLibrary(const char* path, VmLibrary&, WindowHandle owner) {
    notifyError(owner, "Failed to load Java VM library: %s (errno = %d).\n", path, 0);
    return false;
}

std::vector<std::string> entries(const StringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list.at(i), list.lengthAt(i));
    return out;
}
