// The platform functions of core/platform.h, core/program.h,
// core/error_report.h and core/jvm.h, and the file size of
// windowed/bitmap_file.h, answered from the scripted FakePlatform.
#include "fake_platform.h"

#include <stdio.h>
#include <string.h>

#include <ctype.h>

#include <algorithm>

#include "arguments.h"
#include "bitmap_file.h"
#include "java_launcher.h"
#include "vm_library.h"
#include "platform.h"
#include "program.h"
#include "settings.h"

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

void FakePlatform::setFile(const std::string& path, const std::string& bytes) { setFileAt(path, bytes, 0); }

void FakePlatform::setFileAt(const std::string& path, const std::string& bytes, long long time) {
    files.push_back(path);
    contents[lowered(path)] = bytes;
    times[lowered(path)] = time;
}

void FakePlatform::setFile(const std::string& path, const std::string& start, unsigned long long size) {
    setFile(path, start);
    sizes[lowered(path)] = size;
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

// The command line's bytes, each taken as one UTF-16 unit (Latin-1).
const unsigned short* processCommandLine() {
    static std::vector<unsigned short> units;
    units.assign(fake.commandLine.begin(), fake.commandLine.end());
    for (unsigned short& unit : units) unit &= 0xFF;
    units.push_back(0);
    return units.data();
}

// Latin-1: a unit above 0xFF is outside the code page.
bool utf16ToAnsiExactly(const unsigned short* units, int count, String& out) {
    String text;
    for (int i = 0; i < count; ++i) {
        if (units[i] > 0xFF) {
            fake.readError = outsideCodePage;
            return false;
        }
        if (!text.append(static_cast<char>(units[i]))) return false;
    }
    out.swap(text);
    return true;
}

// Paths are narrowed as any value: the fake file system has no short names.
bool narrowPaths(const unsigned short* value, int count, String& out) { return utf16ToAnsiExactly(value, count, out); }

// Latin-1 names: each byte is one unit.
bool listFiles(const char* folder, NameFilter wanted, StringList& names) {
    std::string prefix = lowered(std::string(folder) + "\\");
    for (const std::string& file : fake.files) {
        std::string name = file.substr(std::min(file.size(), prefix.size()));
        std::vector<unsigned short> units(name.begin(), name.end());
        for (unsigned short& unit : units) unit &= 0xFF;
        if (lowered(file).compare(0, prefix.size(), prefix) == 0 && name.find('\\') == std::string::npos &&
            wanted(units.data(), static_cast<int>(units.size())) && !names.append(name.c_str())) {
            return false;
        }
    }
    return true;
}

bool getSettingsPath(String& out) { return settingsPathFromModulePath(fake.modulePath.c_str(), out); }

// The variable's value as Latin-1.
bool environmentValue(const char* name, String& out) {
    String value;
    if (!environmentVariable(name, value)) return false;
    String units;
    for (int i = 0; i < value.length(); ++i) {
        unsigned short unit = static_cast<unsigned char>(value.text()[i]);
        if (!units.append(reinterpret_cast<const char*>(&unit), 2)) return false;
    }
    out.swap(units);
    return true;
}

// The fake file system has no short names: every long form fits.
bool longFormFits(const char*, String& shown) {
    shown.clear();
    return true;
}

bool environmentVariable(const char* name, String& out) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    auto found = fake.environment.find(upper);
    if (found == fake.environment.end() || found->second.empty()) return false;
    return out.assign(found->second.c_str(), static_cast<int>(found->second.size()));
}

namespace {

// The first limit bytes of a file (fewer when it is shorter).
bool fileStart(const char* path, unsigned long long limit, std::string& bytes, unsigned long long& size) {
    auto found = fake.contents.find(lowered(path));
    if (found == fake.contents.end()) return false;
    auto declared = fake.sizes.find(lowered(path));
    size = declared == fake.sizes.end() ? found->second.size() : declared->second;
    bytes = found->second.substr(0, limit);
    bytes.resize(size < limit ? size : limit);
    return true;
}

}  // namespace

bool readFileStart(const char* path, int limit, String& out) {
    if (limit > fake.largestRead) fake.largestRead = limit;
    std::string bytes;
    unsigned long long size;
    return fileStart(path, static_cast<unsigned long long>(limit), bytes, size) &&
           out.assign(bytes.data(), static_cast<int>(bytes.size()));
}

// A file's bytes, then the values that setProfile gave for its path, under
// their sections (the map keeps a section's keys together).
bool readWholeFile(const char* path, int, String& out) {
    std::string bytes;
    unsigned long long size;
    if (!fileStart(path, ~0ull, bytes, size)) return false;
    std::string prefix = lowered(std::string(path) + "|"), section = "|";
    for (const auto& entry : fake.profile) {
        if (entry.first.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = entry.first.substr(prefix.size());
        size_t bar = rest.find('|');
        if (rest.substr(0, bar) != section) bytes += "\r\n[" + (section = rest.substr(0, bar)) + "]\r\n";
        bytes += rest.substr(bar + 1) + "=" + entry.second + "\r\n";
    }
    return out.assign(bytes.data(), static_cast<int>(bytes.size()));
}

bool fileSize(const char* path, unsigned long long& size) {
    std::string bytes;
    return fileStart(path, 0, bytes, size);
}

int lastSystemError() { return fake.readError; }

// No search: a name is read as given.
bool searchFile(const char*, char*, int) { return false; }

bool setCurrentFolder(const char* path) {
    if (!fileExists(path)) {
        fake.readError = 3;  // ERROR_PATH_NOT_FOUND
        return false;
    }
    fake.currentFolder = path;
    return true;
}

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
    std::string bytes;
    unsigned long long size;
    if (fileIndex(path) < 0 || !fileStart(path, 0, bytes, size)) return false;
    out = FileStamp{static_cast<long long>(size), fake.times[lowered(path)], false};
    return true;
}

bool holdsFolder(const char* path) {
    std::string prefix = lowered(std::string(path) + "\\");
    for (const std::string& folder : fake.folders) {
        std::string name = lowered(folder);
        if (name.compare(0, prefix.size(), prefix) == 0 && name.find('\\', prefix.size()) == std::string::npos) {
            return true;
        }
    }
    return false;
}

bool makeFolder(const char* path) {
    if (!isFolder(path)) {
        if (fake.folderMakingFails || fileIndex(path) >= 0) return false;
        fake.folders.push_back(path);
    }
    return true;
}

// What setCurrentFolder made current, or whatever a test sets; none before.
bool currentFolder(String& out) {
    if (fake.currentFolder.empty()) return false;
    return out.assign(fake.currentFolder.c_str()) && (fake.currentFolder.back() == '\\' || out.append('\\'));
}

bool makePrivateFolder(const char* path) {
    if (!makeFolder(path)) return false;
    fake.privateFolders.push_back(path);
    return true;
}

bool onlyUserMayWrite(const char* path) {
    for (const std::string& shared : fake.shared) {
        if (lowered(shared) == lowered(path)) return false;
    }
    return fileExists(path) || isFolder(path);
}

bool freeSpace(const char*, long long& bytes) {
    bytes = fake.freeBytes;
    return true;
}

bool writeNewFile(const char* path, const char* bytes, int length) {
    deleteFile(path);
    if (fileIndex(path) >= 0) return false;
    fake.setFile(path, std::string(bytes, static_cast<size_t>(length)));
    return true;
}

// The reader's handle is the path it opened.
FileReader::~FileReader() { delete static_cast<std::string*>(handle_); }

bool FileReader::open(const char* path) {
    std::string bytes;
    unsigned long long size;
    if (fileIndex(path) < 0 || !fileStart(path, 0, bytes, size)) return false;
    handle_ = new std::string(path);
    stamp_ = FileStamp{static_cast<long long>(size), fake.times[lowered(path)], false};
    return true;
}

bool FileReader::read(long long offset, int length, String& out) const {
    std::string bytes;
    unsigned long long size;
    if (!handle_ || offset < 0 || length < 0 || offset + length > stamp_.size ||
        !fileStart(static_cast<std::string*>(handle_)->c_str(), ~0ull, bytes, size)) {
        return false;
    }
    bytes.resize(static_cast<size_t>(stamp_.size));
    return out.assign(bytes.data() + offset, length);
}

bool renameFile(const char* from, const char* to) {
    int index = fileIndex(from);
    if (index < 0 || fileIndex(to) >= 0) return false;
    fake.files[index] = to;
    fake.contents[lowered(to)] = fake.contents[lowered(from)];
    fake.contents.erase(lowered(from));
    fake.times[lowered(to)] = fake.times[lowered(from)];
    fake.times.erase(lowered(from));
    auto size = fake.sizes.find(lowered(from));
    if (size != fake.sizes.end()) {
        fake.sizes[lowered(to)] = size->second;
        fake.sizes.erase(lowered(from));
    }
    return true;
}

bool deleteFile(const char* path) {
    int index = fileIndex(path);
    if (index < 0) return false;
    for (const std::string& kept : fake.undeletable) {
        if (lowered(kept) == lowered(path)) return false;
    }
    fake.files.erase(fake.files.begin() + index);
    fake.contents.erase(lowered(path));
    fake.times.erase(lowered(path));
    fake.sizes.erase(lowered(path));
    return true;
}

bool ProcessLock::take(const char* path) {
    for (const std::string& held : fake.heldLocks) {
        if (lowered(held) == lowered(path)) {
            fake.readError = 32;  // ERROR_SHARING_VIOLATION
            return false;
        }
    }
    fake.locks.push_back(path);
    handle_ = &fake.locks;
    return true;
}

bool startInBackground(const StringList& arguments, const char* folder, const char* const* leftOut,
                       const ProcessLock& lock) {
    if (!lock.held()) return false;
    fake.started.push_back(entries(arguments));
    fake.startedIn.push_back(folder);
    fake.leftOut.clear();
    for (; *leftOut; ++leftOut) fake.leftOut.push_back(*leftOut);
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

bool isCommandLineSpace(unsigned short unit) { return unit < 0x80 && isAsciiSpace(static_cast<unsigned char>(unit)); }

bool setDpiAwareness(const SettingsFile&, const VersionNumber&, const StringList&) { return true; }

InstanceCheck checkSingleInstance(const SettingsFile&, WindowHandle) { return firstInstance; }

void serveLaterStarts(JavaVM_*) {}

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

std::vector<std::u16string> wideEntries(const StringList& list) {
    std::vector<std::u16string> out;
    for (int i = 0; i < list.count(); ++i) {
        std::u16string entry(static_cast<size_t>(list.lengthAt(i)) / 2, u'\0');
        memcpy(&entry[0], list.at(i), entry.size() * 2);
        out.push_back(entry);
    }
    return out;
}

