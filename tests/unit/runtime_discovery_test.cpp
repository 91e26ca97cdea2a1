// Finding the Java runtime: beside the program, else the newest registered one
// in the accepted range; then its VM library.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "image_machine.h"
#include "runtime_discovery.h"

using Entries = std::vector<std::string>;

namespace {

const int M = versionFillMaximum;

VersionNumber parsed(const char* text, int fill) {
    VersionNumber v;
    v.parse(text, fill);
    return v;
}

const VersionNumber anyMinimum(0, 0, 0, 0);
const VersionNumber anyMaximum(M, M, M, M);

}  // namespace

TEST(DirectoryOfPath, Table) {
    // "\x95\x5C" is one double-byte character whose trail byte is '\\'.
    struct { const char* path; const char* directory; } rows[] = {
        {"C:\\Apps\\Viewer.exe", "C:\\Apps\\"},
        {"C:\\Viewer.exe", "C:\\"},
        {"\\\\server\\share\\Viewer.exe", "\\\\server\\share\\"},
        {"C:\\Apps\\", "C:\\Apps\\"},
        {"C:\\\x95\x5C\\Viewer.exe", "C:\\\x95\x5C\\"},
        {"C:\\Apps\\\x95\x5C.exe", "C:\\Apps\\"},
        {"C:\\Apps\\\x95\x5C", "C:\\Apps\\"},
        // No backslash: the output is left as it was.
        {"Viewer.exe", "unchanged"},
        {"\x95\x5C.exe", "unchanged"},
    };
    for (const auto& row : rows) {
        String out;
        ASSERT_TRUE(out.assign("unchanged"));
        ASSERT_TRUE(directoryOfPath(row.path, out)) << row.path;
        EXPECT_STREQ(row.directory, out.text()) << row.path;
    }
}

class FindPrivateRuntime : public FakePlatformTest {};

TEST_F(FindPrivateRuntime, ProgramFolderThenJreFolder) {
    struct { const char* modulePath; Entries files; const char* home; } rows[] = {
        {"C:\\Apps\\Viewer.exe", {"C:\\Apps\\bin\\java.dll", "C:\\Apps\\jre\\bin\\java.dll"}, "C:\\Apps\\"},
        {"C:\\Apps\\Viewer.exe", {"C:\\Apps\\jre\\bin\\java.dll"}, "C:\\Apps\\jre\\"},
        {"C:\\Apps\\Viewer.exe", {}, ""},
        // The runtime is known by bin\java.dll, not by a VM library.
        {"C:\\Apps\\Viewer.exe", {"C:\\Apps\\jre\\bin\\server\\jvm.dll", "C:\\Apps\\java.dll"}, ""},
        {"C:\\\x95\x5C\\Viewer.exe", {"C:\\\x95\x5C\\jre\\bin\\java.dll", "C:\\\x95\\jre\\bin\\java.dll"},
         "C:\\\x95\x5C\\jre\\"},
        // A path without a folder: nothing is probed relative to the current directory.
        {"Viewer.exe", {"bin\\java.dll", "jre\\bin\\java.dll"}, ""},
    };
    for (const auto& row : rows) {
        fake.files = row.files;
        String folder, home;
        const char* place = nullptr;
        ASSERT_TRUE(directoryOfPath(row.modulePath, folder));
        ASSERT_TRUE(home.assign("stale"));
        findPrivateRuntime(folder, home, place);
        EXPECT_STREQ(row.home, home.text()) << row.modulePath << " with " << row.files.size() << " files";
    }
    EXPECT_TRUE(fake.messages.empty());
}

TEST(ChooseRegisteredRuntime, Table) {
    const Entries usual = {"1.5.0_22", "1.6", "1.6.0_45", "1.7.0_80"};
    struct { const char* what; Entries names; VersionNumber minimum, maximum; int chosen; } rows[] = {
        {"range 1.5 .. 1.6", usual, parsed("1.5", 0), parsed("1.6", M), 2},
        {"any .. any", usual, anyMinimum, anyMaximum, 3},
        {"minimum only", usual, parsed("1.6.0_50", 0), anyMaximum, 3},
        {"maximum only", usual, anyMinimum, parsed("1.5", M), 0},
        {"newest listed first", {"1.7.0_80", "1.6", "1.5.0_22"}, anyMinimum, anyMaximum, 0},
        {"numbers, not texts", {"1.10", "1.9"}, anyMinimum, anyMaximum, 0},
        {"update numbers, not texts", {"1.6.0_9", "1.6.0_10", "1.6.0_1"}, anyMinimum, anyMaximum, 1},
        {"equal versions: first listed", {"1.6.0", "1.6"}, anyMinimum, anyMaximum, 0},
        {"equal versions: first listed, other order", {"1.5", "1.6", "1.6.0"}, anyMinimum, anyMaximum, 1},
        {"bounds inclusive", usual, parsed("1.6.0_45", 0), parsed("1.6.0_45", M), 2},
        {"minimum after maximum", usual, parsed("1.7", 0), parsed("1.6", M), -1},
        {"below the minimum", usual, parsed("1.8", 0), anyMaximum, -1},
        {"name without digits", {"abc", "Java"}, anyMinimum, anyMaximum, -1},
        {"name without digits beside a version", {"abc", "1.4.2"}, anyMinimum, anyMaximum, 1},
        {"no names", {}, anyMinimum, anyMaximum, -1},
        // An unspecified maximum (0.0.0.0) sets no upper bound; an explicit
        // "0" (0.65535.65535.65535) is a bound like any other.
        {"maximum 0.0.0.0", usual, anyMinimum, VersionNumber(0, 0, 0, 0), 3},
        {"maximum 0.0.0.0 with a minimum", usual, parsed("1.6", 0), VersionNumber(0, 0, 0, 0), 3},
        {"maximum \"0\"", usual, anyMinimum, parsed("0", M), -1},
        {"maximum \"0\" admits 0.x", {"0.9", "1.0"}, anyMinimum, parsed("0", M), 0},
    };
    for (const auto& row : rows) {
        StringList names;
        for (const std::string& name : row.names) ASSERT_TRUE(names.append(name.c_str()));
        EXPECT_EQ(row.chosen, chooseRegisteredRuntime(names, row.minimum, row.maximum)) << row.what;
    }
}

class FindRegisteredRuntime : public FakePlatformTest {
protected:
    // Registers runtimes under the launcher's registration key; a null home
    // registers the runtime without a JavaHome value.
    void registerRuntimes(const std::vector<std::pair<std::string, const char*>>& runtimes) {
        FakeRegistryKey& registrations = fake.key(javaRegistrationKey);
        for (const auto& runtime : runtimes) {
            registrations.subkeys.push_back(runtime.first);
            FakeRegistryKey& key = fake.key(std::string(javaRegistrationKey) + "\\" + runtime.first);
            if (runtime.second) key.values["javahome"] = runtime.second;
        }
    }
};

TEST_F(FindRegisteredRuntime, ReadsTheHomeOfTheChosenRuntime) {
    struct { const char* what; std::vector<std::pair<std::string, const char*>> runtimes;
             VersionNumber minimum, maximum; bool found; const char* home; } rows[] = {
        {"newest in range",
         {{"1.5.0_22", "C:\\Java\\jre5"}, {"1.6", "C:\\Java\\jre6a"}, {"1.6.0_45", "C:\\Java\\jre6"},
          {"1.7.0_80", "C:\\Java\\jre7"}},
         parsed("1.5", 0), parsed("1.6", M), true, "C:\\Java\\jre6\\"},
        {"any", {{"1.6.0_45", "C:\\Java\\jre6"}, {"1.7.0_80", "C:\\Java\\jre7"}},
         anyMinimum, anyMaximum, true, "C:\\Java\\jre7\\"},
        {"home already ends in a backslash", {{"1.6.0_45", "C:\\Java\\jre6\\"}},
         anyMinimum, anyMaximum, true, "C:\\Java\\jre6\\"},
        // The last byte 0x5C is the trail of a double-byte character, not a separator.
        {"home ends in a double-byte character", {{"1.6.0_45", "C:\\Java\\\x95\x5C"}},
         anyMinimum, anyMaximum, true, "C:\\Java\\\x95\x5C\\"},
        {"empty home is no runtime", {{"1.6.0_45", ""}}, anyMinimum, anyMaximum, false, "unchanged"},
        {"home cannot be read", {{"1.6.0_45", nullptr}}, anyMinimum, anyMaximum, false, "unchanged"},
        // Only the single best runtime is tried, even when an older one would do.
        {"best has no home", {{"1.6.0_45", "C:\\Java\\jre6"}, {"1.7.0_80", nullptr}},
         anyMinimum, anyMaximum, false, "unchanged"},
        {"none in range", {{"1.4.2", "C:\\Java\\jre4"}}, parsed("1.5", 0), anyMaximum, false, "unchanged"},
        {"nothing registered", {}, anyMinimum, anyMaximum, false, "unchanged"},
    };
    for (const auto& row : rows) {
        SetUp();
        if (!row.runtimes.empty()) registerRuntimes(row.runtimes);
        String home;
        ASSERT_TRUE(home.assign("unchanged"));
        EXPECT_EQ(row.found, findRegisteredRuntime(row.minimum, row.maximum, home)) << row.what;
        EXPECT_STREQ(row.home, home.text()) << row.what;
    }
}

TEST_F(FindRegisteredRuntime, ListedRuntimeWhoseKeyCannotBeOpened) {
    fake.key(javaRegistrationKey).subkeys = {"1.6.0_45"};
    String home;
    EXPECT_FALSE(findRegisteredRuntime(anyMinimum, anyMaximum, home));
    EXPECT_STREQ("", home.text());
}

class FindVmLibrary : public FakePlatformTest {};

TEST_F(FindVmLibrary, ClientServerClassicHotspot) {
    const std::string home = "C:\\Java\\jre6\\";
    const std::string client = home + "bin\\client\\jvm.dll", server = home + "bin\\server\\jvm.dll",
                      classic = home + "bin\\classic\\jvm.dll", hotspot = home + "bin\\hotspot\\jvm.dll",
                      j9vm = home + "bin\\j9vm\\jvm.dll";
    struct { Entries files; std::string library; } rows[] = {
        {{j9vm, hotspot, classic, server, client}, client},
        {{j9vm, hotspot}, hotspot},
        {{j9vm}, j9vm},
        {{hotspot, classic, server}, server},
        {{hotspot, classic}, classic},
        {{hotspot}, hotspot},
        {{}, ""},
        {{home + "bin\\jvm.dll", home + "jvm.dll", "C:\\Java\\bin\\client\\jvm.dll"}, ""},
    };
    for (const auto& row : rows) {
        fake.files = row.files;
        String out;
        ASSERT_TRUE(out.assign("stale"));
        ASSERT_TRUE(findVmLibrary(home.c_str(), out));
        EXPECT_EQ(row.library, std::string(out.text())) << row.files.size() << " files";
    }
}

// The whole search, from a request to what it found, with no launch around it.
class FindRuntime : public FakePlatformTest {
protected:
    RuntimeRequest request;
    std::unique_ptr<FoundRuntime> found;

    void SetUp() override {
        FakePlatformTest::SetUp();
        ASSERT_TRUE(request.programFolder.assign("C:\\Apps\\"));
        request.machine = programMachine;
    }
    // A runtime folder with bin\java.dll and a server VM library.
    void runtimeAt(const std::string& home) {
        fake.files.push_back(home + "bin\\java.dll");
        fake.files.push_back(home + "bin\\server\\jvm.dll");
    }
    bool search() {
        found.reset(new FoundRuntime);
        return findRuntime(request, *found);
    }
};

// The start of an image for machine, as its headers give it.
std::string imageFor(int machine) {
    std::string bytes(0x48, '\0');
    bytes[0] = 'M', bytes[1] = 'Z', bytes[0x3C] = 0x40;
    bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    bytes[0x44] = static_cast<char>(machine & 0xFF), bytes[0x45] = static_cast<char>(machine >> 8);
    return bytes;
}

TEST_F(FindRuntime, EachPlaceAlone) {
    // Every place where today's installers register, as the installer
    // writes it: below the version's key, the value that names the folder.
    struct { const char* place; const char* below; const char* value; } rows[] = {
        {"JavaSoft\\JRE", "", "JavaHome"},
        {"JavaSoft\\JDK", "", "JavaHome"},
        {"JavaSoft\\Java Development Kit", "", "JavaHome"},
        {"Eclipse Adoptium\\JRE", "\\hotspot\\MSI", "Path"},
        {"Eclipse Adoptium\\JDK", "\\hotspot\\MSI", "Path"},
        {"AdoptOpenJDK\\JRE", "\\hotspot\\MSI", "Path"},
        {"AdoptOpenJDK\\JDK", "\\hotspot\\MSI", "Path"},
        {"Eclipse Foundation\\JRE", "\\hotspot\\MSI", "Path"},
        {"Eclipse Foundation\\JDK", "\\hotspot\\MSI", "Path"},
        {"Microsoft\\JDK", "\\hotspot\\MSI", "Path"},
        {"Semeru\\JRE", "\\openj9\\MSI", "Path"},
        {"Semeru\\JDK", "\\openj9\\MSI", "Path"},
        {"Azul Systems\\Zulu", "", "InstallationPath"},
        {"Azul Systems\\Zulu 32-bit", "", "InstallationPath"},
        {"BellSoft\\Liberica", "", "InstallationPath"},
    };
    for (const auto& row : rows) {
        for (bool user : {false, true}) {
            SetUp();
            runtimeAt("C:\\Java\\17\\");
            std::string path = std::string("Software\\") + row.place;
            (user ? fake.userKey(path) : fake.key(path)).subkeys = {"17.0.2.8"};
            (user ? fake.userKey(path + "\\17.0.2.8" + row.below) : fake.key(path + "\\17.0.2.8" + row.below))
                .values[lowered(row.value)] = "C:\\Java\\17";
            ASSERT_TRUE(search()) << row.place;
            EXPECT_EQ(installedRuntime, found->step) << row.place << (user ? " in HKCU" : "");
            EXPECT_STREQ(row.place, found->place ? found->place : "(none)") << (user ? " in HKCU" : "");
            EXPECT_STREQ("C:\\Java\\17\\bin\\server\\jvm.dll", found->vmLibrary.text()) << row.place;
        }
    }
}

TEST_F(FindRuntime, Steps) {
    struct Row {
        const char* what;
        Entries runtimes;                     // folders that hold a runtime
        bool classic;                         // C:\Java\jre8 under the classic key as 1.8.0_392
        bool installed;                       // C:\Java\17 under Eclipse Adoptium\JDK as 17.0.2.8
        const char* javaHome;                 // JAVA_HOME, or null
        int otherMachine;                     // the VM library of C:\Java\17 is for another machine
        RuntimeStep step;
        const char* place;
        const char* library;
    } rows[] = {
        {"the program's folder first", {"C:\\Apps\\", "C:\\Apps\\jre\\", "C:\\Java\\jre8\\"}, true, true,
         nullptr, 0, privateRuntime, "", "C:\\Apps\\bin\\server\\jvm.dll"},
        {"then jre\\", {"C:\\Apps\\jre\\", "C:\\Apps\\runtime\\"}, false, false, nullptr, 0, privateRuntime,
         "jre\\", "C:\\Apps\\jre\\bin\\server\\jvm.dll"},
        {"then runtime\\", {"C:\\Apps\\runtime\\"}, false, false, nullptr, 0, privateRuntime, "runtime\\",
         "C:\\Apps\\runtime\\bin\\server\\jvm.dll"},
        {"the classic key before the newer places", {"C:\\Java\\jre8\\", "C:\\Java\\17\\"}, true, true,
         nullptr, 0, classicKeyRuntime, nullptr, "C:\\Java\\jre8\\bin\\server\\jvm.dll"},
        {"the newer places before JAVA_HOME", {"C:\\Java\\17\\", "C:\\Home\\"}, false, true, "C:\\Home", 0,
         installedRuntime, "Eclipse Adoptium\\JDK", "C:\\Java\\17\\bin\\server\\jvm.dll"},
        {"JAVA_HOME last", {"C:\\Home\\"}, false, false, "C:\\Home", 0, javaHomeRuntime, "JAVA_HOME",
         "C:\\Home\\bin\\server\\jvm.dll"},
        {"another machine's runtime is passed over", {"C:\\Java\\17\\", "C:\\Home\\"}, false, true,
         "C:\\Home", 1, javaHomeRuntime, "JAVA_HOME", "C:\\Home\\bin\\server\\jvm.dll"},
        // The classic key chooses by the registry alone: its folder is
        // taken, and the launch then says it holds no VM.
        {"the classic key's runtime without its files", {}, true, true, nullptr, 0, classicKeyRuntime, nullptr, ""},
        {"none", {}, false, true, "C:\\Home", 0, noRuntime, nullptr, ""},
    };
    for (const Row& row : rows) {
        SetUp();
        for (const std::string& home : row.runtimes) runtimeAt(home);
        if (row.classic) {
            fake.key(javaRegistrationKey).subkeys = {"1.8.0_392"};
            fake.key(std::string(javaRegistrationKey) + "\\1.8.0_392").values["javahome"] = "C:\\Java\\jre8";
        }
        if (row.installed) {
            fake.key("Software\\Eclipse Adoptium\\JDK").subkeys = {"17.0.2.8"};
            fake.key("Software\\Eclipse Adoptium\\JDK\\17.0.2.8\\hotspot\\MSI").values["path"] = "C:\\Java\\17";
        }
        if (row.javaHome) fake.environment["JAVA_HOME"] = row.javaHome;
        if (row.otherMachine) {
            int other = static_cast<int>(programMachine) == static_cast<int>(machineAmd64) ? machineI386 : machineAmd64;
            fake.contents[lowered("C:\\Java\\17\\bin\\server\\jvm.dll")] = imageFor(other);
        }
        ASSERT_TRUE(search()) << row.what;
        EXPECT_EQ(row.step, found->step) << row.what;
        EXPECT_STREQ(row.place ? row.place : "(none)", found->place ? found->place : "(none)") << row.what;
        EXPECT_STREQ(row.library, found->vmLibrary.text()) << row.what;
        EXPECT_TRUE(fake.messages.empty()) << row.what;
    }
}
