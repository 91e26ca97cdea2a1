// Fast start's choices, against the scripted platform: which options each
// runtime gets, when a cache is used, trained, promoted, assembled or thrown
// away, and what the cache's key depends on. What the options do to a real
// VM is proven by the contract tests.
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fast_start.h"
#include "platform.h"
#include "runtime_discovery.h"

using Entries = std::vector<std::string>;

namespace {

const char home[] = "C:\\Java\\jdk\\";
const char library[] = "C:\\Java\\jdk\\bin\\server\\jvm.dll";
const char java[] = "C:\\Java\\jdk\\bin\\java.exe";
const char jar[] = "C:\\App\\app.jar";
const char folder[] = "C:\\Cache";

// The first bytes of what the VM writes: a dynamic archive, an AOT cache,
// and JDK 25's recording.
const std::string dynamicArchive("\xa8\xab\x0b\xf0 archive", 12);
const std::string aotCache("\xa2\xab\x0b\xf0 aot cache", 14);
const std::string recording("\x7c\xa0\xfe\xca recording", 14);

std::string release(const std::string& version, const std::string& more = "") {
    return "IMPLEMENTOR=\"Test\"\n" + more + "JAVA_VERSION=\"" + version + "\"\n";
}

}  // namespace

class FastStart : public FakePlatformTest {
protected:
    void SetUp() override {
        FakePlatformTest::SetUp();
        fake.setFile(library, "library", 100);
        fake.setFile(jar, "jar bytes", 200);
        fake.setFile(java, "");
        fake.folders = {folder};
        setRelease(release("17.0.2"));
    }
    void setRelease(const std::string& text) {
        fake.contents.erase(lowered(std::string(home) + "release"));
        fake.setFile(std::string(home) + "release", text);
    }
    std::string key(const Entries& options = {"-Djava.class.path=C:\\App\\app.jar", "-Xmx64m"}) {
        StringList list;
        for (const std::string& option : options) list.append(option.c_str());
        String out;
        EXPECT_TRUE(cacheKey(library, list, out));
        return out.text();
    }
    // The options fast start adds behind the class path and one of the user's.
    Entries added(const char* cacheFolder = folder, Entries user = {"-Xmx64m"}) {
        StringList options;
        options.append("-Djava.class.path=C:\\App\\app.jar");
        for (const std::string& option : user) options.append(option.c_str());
        FastStartRequest request = {home, library, cacheFolder, "Viewer"};
        EXPECT_TRUE(addFastStartOptions(request, options));
        Entries all = entries(options);
        return Entries(all.begin() + 1 + static_cast<long>(user.size()), all.end());
    }
    std::string base() { return std::string(folder) + "\\Viewer-" + key(); }
    bool exists(const std::string& path) { return fileExists(path.c_str()); }
};

TEST_F(FastStart, OptionsByRelease) {
    const std::string part = "C:\\Cache\\Viewer-{key}.part";
    struct { const char* what; std::string release; bool javaProgram; Entries options; } rows[] = {
        {"no version", "IMPLEMENTOR=\"Test\"\n", true, {}},
        {"JDK 12", release("12.0.2"), true, {}},
        {"Java 8", release("1.8.0_392"), true, {}},
        {"JDK 13", release("13"), true, {"-Xlog:cds*=off", "-XX:ArchiveClassesAtExit=" + part}},
        {"JDK 18", release("18.0.2.1"), true, {"-Xlog:cds*=off", "-XX:ArchiveClassesAtExit=" + part}},
        {"JDK 19", release("19"), true,
         {"-Xlog:cds*=off", "-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=" + part}},
        {"JDK 24", release("24.0.1"), true,
         {"-Xlog:cds*=off", "-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=" + part}},
        {"JDK 25 records", release("25.0.3"), true,
         {"-Xlog:aot*=off,cds*=off", "-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput", "-XX:AOTMode=record",
          "-XX:AOTConfiguration=C:\\Cache\\Viewer-{key}.conf"}},
        {"JDK 25 without its java program", release("25.0.3"), false, {}},
        {"OpenJ9 by its variant", release("17.0.9", "JVM_VARIANT=\"Openj9\"\n"), true,
         {"-Xshareclasses:name=Viewer-{key},cacheDir=C:\\Cache,nonFatal,silent"}},
        {"OpenJ9 of Java 8, by its implementor", "IMPLEMENTOR=\"Eclipse OpenJ9\"\nJAVA_VERSION=\"1.8.0_392\"\n", true,
         {"-Xshareclasses:name=Viewer-{key},cacheDir=C:\\Cache,nonFatal,silent"}},
    };
    for (const auto& row : rows) {
        SetUp();
        setRelease(row.release);
        if (!row.javaProgram) deleteFile(java);
        Entries wanted;
        for (std::string option : row.options) {
            size_t at = option.find("{key}");
            wanted.push_back(at == std::string::npos ? option : option.replace(at, 5, key()));
        }
        EXPECT_EQ(wanted, added()) << row.what;
        EXPECT_TRUE(fake.started.empty()) << row.what;
    }
}

TEST_F(FastStart, AWholeCacheIsUsedWithoutTheLock) {
    std::string cache = base() + "-12.jsa";
    fake.setFile(cache, dynamicArchive);
    EXPECT_EQ((Entries{"-Xlog:cds*=off", "-XX:SharedArchiveFile=" + cache}), added());
    EXPECT_TRUE(fake.locks.empty());
    // A start that trains holds the lock: the cache is used all the same.
    fake.heldLocks = {base() + ".lock"};
    EXPECT_EQ((Entries{"-Xlog:cds*=off", "-XX:SharedArchiveFile=" + cache}), added());
}

TEST_F(FastStart, ACacheThatIsNotWholeIsReplaced) {
    // JDK 17 crashes on an archive cut short; another VM starts slower.
    struct { const char* what; const char* suffix; std::string bytes; } rows[] = {
        {"cut short: smaller than its name says", "-13.jsa", dynamicArchive},
        {"longer than its name says", "-11.jsa", dynamicArchive},
        {"garbage of the right size", "-12.jsa", std::string(12, 'x')},
        {"the magic of another kind of cache", "-14.jsa", aotCache},
    };
    for (const auto& row : rows) {
        SetUp();
        std::string cache = base() + row.suffix;
        fake.setFile(cache, row.bytes);
        EXPECT_EQ((Entries{"-Xlog:cds*=off", "-XX:ArchiveClassesAtExit=" + base() + ".part"}), added()) << row.what;
        EXPECT_FALSE(exists(cache)) << row.what;
    }
}

TEST_F(FastStart, AnotherStartHoldsTheLock) {
    fake.heldLocks = {base() + ".lock"};
    // Neither trains nor judges the files that the other start writes.
    fake.setFile(base() + ".part", std::string(8, '\0'));
    EXPECT_EQ(Entries{}, added());
    EXPECT_TRUE(exists(base() + ".part"));
}

TEST_F(FastStart, AFinishedTrainingFileBecomesTheCache) {
    fake.setFile(base() + ".part", dynamicArchive);
    EXPECT_EQ((Entries{"-Xlog:cds*=off", "-XX:SharedArchiveFile=" + base() + "-12.jsa"}), added());
    EXPECT_FALSE(exists(base() + ".part"));
    EXPECT_EQ((Entries{base() + ".lock"}), fake.locks);
}

TEST_F(FastStart, AHalfWrittenTrainingFileIsNeverUsed) {
    // The VM writes the header last: a file whose writer ended before it
    // holds zeros there.
    fake.setFile(base() + ".part", std::string(64, '\0'));
    EXPECT_EQ((Entries{"-Xlog:cds*=off", "-XX:ArchiveClassesAtExit=" + base() + ".part"}), added());
    EXPECT_FALSE(exists(base() + ".part"));
}

TEST_F(FastStart, Jdk25AssemblesInTheBackground) {
    setRelease(release("25.0.3"));
    fake.setFile(base() + ".conf", recording);
    EXPECT_EQ(Entries{}, added());
    ASSERT_EQ(1u, fake.started.size());
    EXPECT_EQ((Entries{java, "-Djava.class.path=C:\\App\\app.jar", "-Xmx64m", "-Xlog:aot*=off,cds*=off",
                       "-XX:AOTMode=create", "-XX:AOTConfiguration=" + base() + ".input",
                       "-XX:AOTCache=" + base() + ".part"}),
              fake.started[0]);
    EXPECT_FALSE(exists(base() + ".conf"));
    EXPECT_TRUE(exists(base() + ".input"));

    // The next start that holds the lock: the assembler has ended.
    fake.setFile(base() + ".part", aotCache);
    EXPECT_EQ((Entries{"-Xlog:aot*=off,cds*=off", "-XX:AOTCache=" + base() + "-14.aot"}), added());
    EXPECT_FALSE(exists(base() + ".input"));
    EXPECT_EQ(1u, fake.started.size());
}

TEST_F(FastStart, Jdk25RecordsAgainWhenTheAssemblyFailed) {
    setRelease(release("25.0.3"));
    fake.setFile(base() + ".input", recording);
    fake.setFile(base() + ".part", std::string(32, '\0'));
    Entries options = added();
    ASSERT_FALSE(options.empty());
    EXPECT_EQ("-XX:AOTConfiguration=" + base() + ".conf", options.back());
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(exists(base() + ".input"));
    EXPECT_FALSE(exists(base() + ".part"));
}

TEST_F(FastStart, NothingWithoutAUsableFolder) {
    struct { const char* what; const char* folder; bool makingFails; } rows[] = {
        {"cannot be made", "C:\\Locked\\Cache", true},
        {"a file of that name", "C:\\App\\app.jar", false},
        // The VM splits a cache path at the class path's separator, OpenJ9
        // its settings at commas.
        {"a semicolon", "C:\\a;b", false},
        {"a comma", "C:\\a,b", false},
    };
    for (const auto& row : rows) {
        SetUp();
        fake.folderMakingFails = row.makingFails;
        EXPECT_EQ(Entries{}, added(row.folder)) << row.what;
        EXPECT_TRUE(fake.locks.empty()) << row.what;
    }
}

TEST_F(FastStart, FoldersAreMadeOneByOne) {
    fake.folders.clear();
    // "\x95\x5C" is one double-byte character: its trail byte ends no folder.
    EXPECT_EQ(2u, added("C:\\\x95\x5C\\Cache").size());
    EXPECT_EQ((Entries{"C:", "C:\\\x95\x5C", "C:\\\x95\x5C\\Cache"}), fake.folders);
    // Once there, the folder costs one look.
    EXPECT_EQ(2u, added("C:\\\x95\x5C\\Cache").size());
    EXPECT_EQ(3u, fake.folders.size());
}

TEST_F(FastStart, TheUsersOwnCacheOptionsWin) {
    for (const char* own : {"-Xshare:off", "-Xshareclasses:name=mine", "-XX:SharedArchiveFile=my.jsa",
                            "-XX:ArchiveClassesAtExit=my.jsa", "-XX:AOTCache=my.aot",
                            "-XX:AOTMode=off"}) {
        SetUp();
        EXPECT_EQ(Entries{}, added(folder, {"-Xmx64m", own})) << own;
        EXPECT_TRUE(fake.folders.size() == 1 && fake.locks.empty()) << own;
    }
}

TEST_F(FastStart, TheKeyChangesWithWhatMakesACacheStale) {
    std::string first = key();
    EXPECT_EQ(16u, first.size());
    EXPECT_EQ(first, key());
    struct { const char* what; const char* path; std::string bytes; long long time; Entries options; } rows[] = {
        {"the jar's size", jar, "jar bytes, longer", 200, {}},
        {"the jar's time", jar, "jar bytes", 201, {}},
        {"the VM library's time", library, "library", 101, {}},
        {"an option", nullptr, "", 0, {"-Djava.class.path=C:\\App\\app.jar", "-Xmx65m"}},
        {"the class path", nullptr, "", 0, {"-Djava.class.path=C:\\App\\app.jar;C:\\App\\b.jar", "-Xmx64m"}},
    };
    for (const auto& row : rows) {
        SetUp();
        if (row.path) {
            deleteFile(row.path);
            fake.setFile(row.path, row.bytes, row.time);
        }
        EXPECT_NE(first, row.options.empty() ? key() : key(row.options)) << row.what;
    }
}

TEST_F(FastStart, TrainingKeepsTheNewestOtherCache) {
    const char* older = "C:\\Cache\\Viewer-1111111111111111-12.jsa";
    const char* newer = "C:\\Cache\\Viewer-2222222222222222-12.jsa";
    const char* newerLock = "C:\\Cache\\Viewer-2222222222222222.lock";
    const char* oldest = "C:\\Cache\\Viewer-3333333333333333.part";
    const char* otherProgram = "C:\\Cache\\Viewer2-4444444444444444-12.jsa";
    const char* notACache = "C:\\Cache\\Viewer-notes.txt";
    fake.setFile(older, dynamicArchive, 20);
    fake.setFile(newer, dynamicArchive, 30);
    fake.setFile(newerLock, "", 5);
    fake.setFile(oldest, dynamicArchive, 10);
    fake.setFile(otherProgram, dynamicArchive, 1);
    fake.setFile(notACache, "", 1);
    EXPECT_EQ(2u, added().size());
    EXPECT_EQ((Entries{library, jar, java, std::string(home) + "release", newer, newerLock, otherProgram, notACache}),
              fake.files);
}

TEST_F(FastStart, TheFolderOfALaunch) {
    struct { const char* what; const char* setting; const char* localAppData; const char* folder; } rows[] = {
        {"the setting", "D:\\Caches\\", nullptr, "D:\\Caches"},
        {"by default", "", "C:\\Users\\u\\AppData\\Local", "C:\\Users\\u\\AppData\\Local\\Viewer\\cache"},
        {"no LOCALAPPDATA: none", "", nullptr, nullptr},
        {"a relative folder: none", "cache", "C:\\Users\\u\\AppData\\Local", nullptr},
    };
    for (const auto& row : rows) {
        SetUp();
        fake.folders.clear();
        if (row.localAppData) fake.environment["LOCALAPPDATA"] = row.localAppData;
        FoundRuntime runtime;
        runtime.home.assign(home);
        runtime.vmLibrary.assign(library);
        String setting;
        setting.assign(row.setting);
        StringList options;
        options.append("-Djava.class.path=C:\\App\\app.jar");
        EXPECT_TRUE(addFastStart("C:\\App\\Viewer.exe", setting, runtime, options)) << row.what;
        Entries all = entries(options);
        std::string folderOption = row.folder ? "-XX:ArchiveClassesAtExit=" + std::string(row.folder) + "\\Viewer-" : "";
        EXPECT_EQ(row.folder ? 3u : 1u, all.size()) << row.what;
        if (row.folder && all.size() == 3) EXPECT_EQ(folderOption, all[2].substr(0, folderOption.size())) << row.what;
    }
}
