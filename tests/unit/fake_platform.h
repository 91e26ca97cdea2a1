// A scripted platform layer for the unit tests: the launcher core runs its
// real code against a module path, command line, settings files, files and
// registry that each test sets up, and every message it would show the user
// is kept for the test to check.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct FakeRegistryKey {
    std::vector<std::string> subkeys;              // in the registry's order
    std::map<std::string, std::string> values;     // name (lower case) -> string data
};

struct FakePlatform {
    std::string modulePath;
    bool modulePathFails = false;
    std::string commandLine;
    // Keyed by lower-case "path|section|key": Windows compares all three
    // without regard to case.
    std::map<std::string, std::string> profile;
    std::vector<std::string> files;                 // compared without regard to case
    std::map<std::string, FakeRegistryKey> registry;  // keyed by lower-case path below HKLM
    std::map<std::string, FakeRegistryKey> userRegistry;  // the same below HKCU
    std::map<std::string, std::string> environment;  // name (upper case) -> value
    std::map<std::string, std::string> contents;     // lower-case path -> bytes a file read gives
    std::map<std::string, unsigned long long> sizes;  // lower-case path -> size, where it has more than its bytes
    int largestRead = 0;                            // the most bytes any read of a file start asked for
    int readError = 2;                              // what a failed file read leaves: ERROR_FILE_NOT_FOUND
    std::vector<std::string> messages;              // each notifyError, formatted
    std::string currentFolder;                      // what setCurrentFolder made current; any of files may be
    std::map<std::string, long long> times;         // lower-case path -> last write of a file
    std::vector<std::string> folders;               // folders that exist, compared without regard to case
    bool folderMakingFails = false;
    std::vector<std::string> heldLocks;             // lock files that another process holds
    std::vector<std::string> locks;                 // lock files this process took
    std::vector<std::vector<std::string>> started;  // the arguments of each program started in the background
    std::vector<std::string> startedIn;             // the folder each of them started in
    std::vector<std::string> leftOut;               // the variables the last of them did not get
    std::vector<std::string> shared;                // files and folders that others than the user may write
    std::vector<std::string> privateFolders;        // folders made for the user alone
    std::vector<std::string> undeletable;           // files that cannot be deleted
    long long freeBytes = 1ll << 40;                // what the user may still write on every volume

    void setProfile(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);
    FakeRegistryKey& key(const std::string& path);
    FakeRegistryKey& userKey(const std::string& path);
    // A file that exists and reads as bytes.
    void setFile(const std::string& path, const std::string& bytes);
    // The same, last written at time.
    void setFileAt(const std::string& path, const std::string& bytes, long long time);
    // A file of size bytes that starts with start, then holds zeros.
    void setFile(const std::string& path, const std::string& start, unsigned long long size);
};

// The one platform the fake functions consult; reset before each test.
extern FakePlatform fake;

// Base of every test that goes through the fake platform.
class FakePlatformTest : public ::testing::Test {
protected:
    void SetUp() override { fake = FakePlatform(); }
};

// The text in lower case, as the fake keys its maps.
std::string lowered(const std::string& text);

// Where the launcher looks for registered Java runtimes, below HKEY_LOCAL_MACHINE.
extern const char javaRegistrationKey[];

class StringList;

// The entries of a list, each taken with its recorded length.
std::vector<std::string> entries(const StringList& list);
// The entries of a list of UTF-16 texts.
std::vector<std::u16string> wideEntries(const StringList& list);
