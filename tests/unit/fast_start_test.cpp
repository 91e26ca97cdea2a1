// Fast start's choices, against the scripted platform: which options each
// runtime gets, when a cache is used, trained, promoted, assembled or thrown
// away, and what the cache's key depends on. What the options do to a real
// VM is proven by the contract tests.
#include <memory>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fast_start.h"
#include "platform.h"
#include "runtime_discovery.h"
#include "zip_builder.h"

using Entries = std::vector<std::string>;

namespace {

// Ends with a backslash so that setRelease and the modules path can append a name directly: home +
// "release" gives C:\Java\jdk\release.
const char home[] = "C:\\Java\\jdk\\";
const char library[] = "C:\\Java\\jdk\\bin\\server\\jvm.dll";
// The runtime's own archive beside its VM library. SetUp creates it, and the rows that test a
// runtime without it delete it.
const char ownArchive[] = "C:\\Java\\jdk\\bin\\server\\classes.jsa";
const char java[] = "C:\\Java\\jdk\\bin\\java.exe";
const char jar[] = "C:\\App\\app.jar";
const char folder[] = "C:\\Cache";
// Every helper passes this option first; added skips it together with the user's options, so only
// what fast start appends is returned.
const char classPath[] = "-Djava.class.path=C:\\App\\app.jar";

// The first bytes of what the VM writes: a dynamic archive, a static archive
// or AOT cache, JDK 25's recording and a class list.
const std::string dynamicArchive("\xa8\xab\x0b\xf0 archive", 12);
// Fourteen bytes long, so a whole cache made of it is named with "-14": the number in a cache's
// name is the count of its bytes, and the tests build names such as "-14.jsa" from that.
const std::string staticArchive("\xa2\xab\x0b\xf0 aot cache", 14);
const std::string recording("\x7c\xa0\xfe\xca recording", 14);
// Ends with the line for java/lang/Shutdown. The tests treat a list with that line as written by a
// VM that ended normally; lists without it (ShutdownHooks only, or Object only) are not assembled.
const std::string classList("# NOTE: Do not modify this file.\njava/lang/Object\njava/lang/Shutdown id: 528\n");

// Put before the cache options of the runtimes below JDK 24 in the rows.
const char quietCds[] = "-Xlog:cds*=off";
// Put before the cache options from JDK 24 on, where the rows expect the aot tag silenced as well.
const char quietAot[] = "-Xlog:aot*=off,cds*=off";

// Builds a runtime's release file. For example, release("17.0.2") gives IMPLEMENTOR="Test", then
// JAVA_VERSION="17.0.2", each on its own line. The more text goes between the two lines, which is
// how the OpenJ9 rows add JVM_VARIANT.
std::string release(const std::string& version, const std::string& more = "") {
    return "IMPLEMENTOR=\"Test\"\n" + more + "JAVA_VERSION=\"" + version + "\"\n";
}

}  // namespace

// Lays out one runtime, an application jar and an existing cache folder, then drives
// addFastStartOptions and the assembly calls through small helpers. Tests with tables call SetUp
// again for each row, so no row sees the files, locks or starts of the one before.
class FastStart : public FakePlatformTest {
protected:
    void SetUp() override {
        FakePlatformTest::SetUp();
        // The times 100 and 200 give the key inputs that a row can change to 101 or 201.
        fake.setFileAt(library, "library", 100);
        fake.setFile(ownArchive, "archive");
        fake.setFileAt(jar, "jar bytes", 200);
        fake.setFile(java, "");
        // The cache folder already exists, so these tests make no folder unless they clear this
        // list.
        fake.folders = {folder};
        setRelease(release("17.0.2"));
    }
    void setRelease(const std::string& text) {
        // Removes the previous release file before writing the new one, so the runtime is read
        // from one release text only.
        deleteFile((std::string(home) + "release").c_str());
        fake.setFile(std::string(home) + "release", text);
    }
    // Computes the cache key the launch would get for these options and mode. The defaults match
    // what added passes, so base() names the same files that added uses. EXPECT_TRUE fails the
    // test when cacheKey refuses; the refused text is not looked at.
    std::string key(const Entries& options = {classPath, "-Xmx64m"}, FastStartMode mode = fastStartAuto) {
        StringList list;
        for (const std::string& option : options) list.append(option.c_str());
        String out, refused;
        EXPECT_TRUE(cacheKey(home, library, mode, list, out, refused));
        return out.text();
    }
    // The options fast start adds behind the class path and the user's.
    Entries added(const char* cacheFolder = folder, Entries user = {"-Xmx64m"}, FastStartMode mode = fastStartAuto) {
        // Builds the options in the order the launcher gives them: the class path first, then the
        // user's options.
        StringList options;
        options.append(classPath);
        for (const std::string& option : user) options.append(option.c_str());
        RuntimeRelease runtime;
        // Reads the release file as runtime discovery does, so the version and the OpenJ9 flag
        // follow whatever setRelease wrote.
        readRuntimeRelease(home, runtime);
        FastStartRequest request;
        request.mode = mode;
        request.runtimeHome = home;
        request.vmLibrary = library;
        request.version = runtime.version;
        request.openJ9 = runtime.openJ9;
        request.folder = cacheFolder;
        // This name makes every file of the launch start with the folder, then "\Viewer-", then
        // the key.
        request.name = "Viewer";
        // A fresh assembly for each call; tests then pass the member to fastStartVmCreated and
        // startFastStartAssembly as the end of that start's VM.
        assembly.reset(new FastStartAssembly);
        EXPECT_TRUE(addFastStartOptions(request, options, *assembly));
        Entries all = entries(options);
        // Skips the class path and the user's options. For example, with user {"-Xmx64m"} it skips
        // two entries, so only the options that fast start appended behind them remain.
        return Entries(all.begin() + 1 + static_cast<long>(user.size()), all.end());
    }
    std::string base(FastStartMode mode = fastStartAuto) {
        // Every file of one launch is this path plus a suffix such as .lock, .part, .conf, .input,
        // .args, .failed, .recording or "-14.jsa".
        return std::string(folder) + "\\Viewer-" + key({classPath, "-Xmx64m"}, mode);
    }
    bool exists(const std::string& path) { return fileExists(path.c_str()); }
    // The arguments that the assembly's argument file holds, unquoted.
    Entries argumentFile(const std::string& base) {
        // The assembler's argument file; when none was written, the map gives an empty text and
        // the result is empty.
        std::string text = fake.contents[lowered(base + ".args")];
        Entries out;
        std::string argument;
        // A newline ends an argument, a backslash takes the next character as it is, and double
        // quotes are dropped. For example, the text "C:\\a" followed by a newline yields C:\a.
        // Only arguments ended by a newline are returned.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                out.push_back(argument);
                argument.clear();
            } else if (text[i] == '\\') {
                argument += text[++i];
            } else if (text[i] != '"') {
                argument += text[i];
            }
        }
        return out;
    }
    // The assembly that was started: its argument file, the folder it runs
    // in and the variables it does not get.
    void expectAssembly(const std::string& base, const Entries& arguments, const char* what) {
        // ASSERT ends the check here unless exactly one program started, so the [0] below always
        // has a start to look at.
        ASSERT_EQ(1u, fake.started.size()) << what;
        // The assembler is the runtime's java program given only an @-file, so every option it
        // gets is checked through the argument file.
        EXPECT_EQ((Entries{java, "@" + base + ".args"}), fake.started[0]) << what;
        EXPECT_EQ(arguments, argumentFile(base)) << what;
        // The assembler runs in the cache folder; TheAssemblerReadsRelativeEntriesAsTheLaunchDoes
        // relies on this.
        EXPECT_EQ(std::string(folder), fake.startedIn[0]) << what;
        // These four variables would add options or a class path to the assembler's VM, so it
        // starts without them, in this order.
        EXPECT_EQ((Entries{"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "CLASSPATH"}), fake.leftOut)
            << what;
    }
    // What the last start left for the end of its VM.
    std::unique_ptr<FastStartAssembly> assembly;
};

TEST_F(FastStart, OptionsByRuntime) {
    // {key} stands for the key of the row's mode and is replaced before comparing.
    const std::string part = "C:\\Cache\\Viewer-{key}.part";
    const std::string conf = "C:\\Cache\\Viewer-{key}.conf";
    const Entries classList = {quietCds, "-XX:DumpLoadedClassList=" + conf};
    const Entries classListAot = {quietAot, "-XX:DumpLoadedClassList=" + conf};
    const Entries atExit = {quietCds, "-XX:ArchiveClassesAtExit=" + part};
    const Entries autoCreate = {quietCds, "-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=" + part};
    const Entries autoCreateAot = {quietAot, "-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=" + part};
    // The console program silences the VM as it records.
    const Entries record = {quietAot, "-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput",
                            "-XX:AOTMode=record", "-XX:AOTConfiguration=" + conf};
    // OpenJ9 gets one option that names the cache and its folder, and no quiet option before it.
    const std::string openJ9 = "-Xshareclasses:name=Viewer-{key},cacheDir=C:\\Cache,nonFatal,silent";
    // Which of the java program and the runtime's own archive are left: both, all but java.exe,
    // all but the own archive, or neither.
    enum Has { both, noJava, noArchive, neither };
    // By the rows: no version, JDK 12 and Java 8 get nothing; with both files, JDK 13 on trains a
    // class list, and JDK 25 with aot records. Without java.exe, JDK 13 to 18 archive at exit and
    // JDK 19 on auto-create. A HotSpot runtime without either file gets nothing, while OpenJ9 gets
    // its option regardless.
    struct {
        const char* what;
        std::string release;
        FastStartMode mode;
        Has has;
        Entries options;
    } rows[] = {
        {"no version", "IMPLEMENTOR=\"Test\"\n", fastStartAuto, both, {}},
        {"JDK 12", release("12.0.2"), fastStartAuto, both, {}},
        {"Java 8", release("1.8.0_392"), fastStartAot, both, {}},
        {"JDK 13: a class list", release("13"), fastStartAuto, both, classList},
        {"JDK 21 with aot: auto", release("21.0.5"), fastStartAot, both, classList},
        {"JDK 24: the aot tag", release("24.0.1"), fastStartAuto, both, classListAot},
        {"JDK 25 with auto", release("25.0.3"), fastStartAuto, both, classListAot},
        {"JDK 25 with aot records", release("25.0.3"), fastStartAot, both, record},
        {"JDK 13 without its java program: at exit", release("13"), fastStartAuto, noJava, atExit},
        {"JDK 18 without its java program", release("18.0.2.1"), fastStartAuto, noJava, atExit},
        {"JDK 19 without its java program: renewed", release("19"), fastStartAuto, noJava, autoCreate},
        {"JDK 24 without its java program: the aot tag", release("24.0.1"), fastStartAuto, noJava, autoCreateAot},
        {"JDK 25 with aot, without its java program: auto", release("25.0.3"), fastStartAot, noJava, autoCreateAot},
        {"without its own archive: a class list", release("17.0.2"), fastStartAuto, noArchive, classList},
        {"without its own archive, with aot on 25: records", release("25.0.3"), fastStartAot, noArchive, record},
        {"without its own archive nor java program: none", release("21"), fastStartAuto, neither, {}},
        {"OpenJ9 by its variant", release("17.0.9", "JVM_VARIANT=\"Openj9\"\n"), fastStartAuto, both, {openJ9}},
        {"OpenJ9 of Java 8", release("1.8.0_392", "JVM_VARIANT=\"openj9\"\n"), fastStartAuto, neither, {openJ9}},
    };
    for (const auto& row : rows) {
        SetUp();
        setRelease(row.release);
        if (row.has == noJava || row.has == neither) deleteFile(java);
        if (row.has == noArchive || row.has == neither) deleteFile(ownArchive);
        Entries wanted;
        // The option is taken by value, so replacing {key} changes the copy and leaves the row as
        // it is. The key is computed with the row's mode because the mode is part of the key.
        for (std::string option : row.options) {
            size_t at = option.find("{key}");
            wanted.push_back(at == std::string::npos ? option
                                                     : option.replace(at, 5, key({classPath, "-Xmx64m"}, row.mode)));
        }
        EXPECT_EQ(wanted, added(folder, {"-Xmx64m"}, row.mode)) << row.what;
        // Only added runs here, and no start begins an assembly at that point.
        EXPECT_TRUE(fake.started.empty()) << row.what;
    }
}

TEST_F(FastStart, A32BitRuntimesOwnArchiveCounts) {
    // 32-bit runtimes have no compressed pointers, and only that archive.
    deleteFile(ownArchive);
    deleteFile(java);
    fake.setFile("C:\\Java\\jdk\\bin\\server\\classes_nocoops.jsa", "archive");
    EXPECT_EQ((Entries{quietCds, "-XX:ArchiveClassesAtExit=" + base() + ".part"}), added());
}

TEST_F(FastStart, AWholeCacheIsUsedWithoutTheLock) {
    // The name says 14 bytes, staticArchive holds 14 bytes, and its first bytes are of the kind
    // this runtime's assembly makes, so the cache counts as whole.
    std::string cache = base() + "-14.jsa";
    fake.setFile(cache, staticArchive);
    EXPECT_EQ((Entries{quietCds, "-XX:SharedArchiveFile=" + cache}), added());
    // Using a whole cache takes no lock at all.
    EXPECT_TRUE(fake.locks.empty());
    // A start that trains holds the lock: the cache is used all the same.
    fake.heldLocks = {base() + ".lock"};
    EXPECT_EQ((Entries{quietCds, "-XX:SharedArchiveFile=" + cache}), added());
}

TEST_F(FastStart, ACacheThatIsNotWholeIsReplaced) {
    // JDK 17 crashes on an archive cut short; another VM starts slower.
    struct {
        const char* what;
        const char* suffix;
        std::string bytes;
    } rows[] = {
        {"cut short: smaller than its name says", "-15.jsa", staticArchive},
        {"longer than its name says", "-13.jsa", staticArchive},
        {"garbage of the right size", "-14.jsa", std::string(14, 'x')},
        {"empty", "-0.jsa", ""},
        {"the magic of another kind of cache", "-12.jsa", dynamicArchive},
    };
    for (const auto& row : rows) {
        SetUp();
        std::string cache = base() + row.suffix;
        fake.setFile(cache, row.bytes);
        EXPECT_EQ((Entries{quietCds, "-XX:DumpLoadedClassList=" + base() + ".conf"}), added()) << row.what;
        EXPECT_FALSE(exists(cache)) << row.what;
    }
}

TEST_F(FastStart, AnotherStartHoldsTheLock) {
    // Another process holds the lock, so this start adds no options.
    fake.heldLocks = {base() + ".lock"};
    // Neither trains nor judges the files that the other start writes.
    fake.setFile(base() + ".part", std::string(8, '\0'));
    // Nine zero bytes under a "-9" name: the size fits but the bytes are not a cache; it stays
    // because a locked start does not judge files.
    fake.setFile(base() + "-9.jsa", std::string(9, '\0'));
    EXPECT_EQ(Entries{}, added());
    EXPECT_TRUE(exists(base() + ".part"));
    EXPECT_TRUE(exists(base() + "-9.jsa"));
}

TEST_F(FastStart, AFinishedTrainingFileBecomesTheCache) {
    // The archive that the VM made at the end of the training start, for a
    // runtime without its java program.
    deleteFile(java);
    // dynamicArchive is 12 bytes, so the finished .part is renamed to base-12.jsa and used at
    // once.
    fake.setFile(base() + ".part", dynamicArchive);
    EXPECT_EQ((Entries{quietCds, "-XX:SharedArchiveFile=" + base() + "-12.jsa"}), added());
    EXPECT_FALSE(exists(base() + ".part"));
    // Promoting the training file takes the launch's lock.
    EXPECT_EQ((Entries{base() + ".lock"}), fake.locks);
}

TEST_F(FastStart, AHalfWrittenTrainingFileIsNeverUsed) {
    // The VM writes the header last: a file whose writer ended before it
    // holds zeros there.
    fake.setFile(base() + ".part", std::string(64, '\0'));
    // The zeroed .part is removed, and this JDK 17 with its java program trains a class list
    // instead.
    EXPECT_EQ((Entries{quietCds, "-XX:DumpLoadedClassList=" + base() + ".conf"}), added());
    EXPECT_FALSE(exists(base() + ".part"));
}

// JDK 25's recording, and the class list of every other runtime with its
// java program: that program makes the cache from either, in the
// background.
struct AssemblyRow {
    const char* what;
    std::string release;
    FastStartMode mode;
    bool ownArchive;
    // What the training VM leaves in base.conf.
    std::string training;
    // The assembler's three options; the last two get the .input and .part paths appended.
    Entries assembly;
    // The cache's name once the assembler's 14-byte staticArchive has been found in .part.
    std::string cache;
    const char* quiet;
    // The option that points a later start at the finished cache.
    const char* use;
};

// A JDK 25 with aot records, and the other runtimes write a class list. The JDK 21 row shows that
// a runtime without its own archive still assembles, because its java program is there.
const AssemblyRow assemblyRows[] = {
    {"JDK 25 with aot", release("25.0.3"), fastStartAot, true, recording,
     {"-XX:AOTMode=create", "-XX:AOTConfiguration=", "-XX:AOTCache="}, "-14.aot", quietAot, "-XX:AOTCache="},
    {"JDK 17", release("17.0.2"), fastStartAuto, true, classList,
     {"-Xshare:dump", "-XX:SharedClassListFile=", "-XX:SharedArchiveFile="}, "-14.jsa", quietCds,
     "-XX:SharedArchiveFile="},
    {"JDK 21 without its own archive", release("21.0.5"), fastStartAuto, false, classList,
     {"-Xshare:dump", "-XX:SharedClassListFile=", "-XX:SharedArchiveFile="}, "-14.jsa", quietCds,
     "-XX:SharedArchiveFile="},
};

// The whole path: a training start, then the VM reports it came up and writes .conf, then the
// assembly moves .conf to .input and starts java with the @-file. The next start finds the
// assembler's .part, names it by its size and removes the .input.
TEST_F(FastStart, AssembledInTheBackgroundAsTheTrainingStartEnds) {
    for (const auto& row : assemblyRows) {
        SetUp();
        setRelease(row.release);
        if (!row.ownArchive) deleteFile(ownArchive);
        std::string base = this->base(row.mode);
        Entries training = added(folder, {"-Xmx64m"}, row.mode);
        ASSERT_FALSE(training.empty()) << row.what;
        // Reports that the training VM was created.
        fastStartVmCreated(*assembly, true);
        // The training start's last option ends in the .conf path, after its '='.
        EXPECT_EQ(base + ".conf", training.back().substr(training.back().find('=') + 1)) << row.what;
        EXPECT_TRUE(fake.started.empty()) << row.what;

        // The VM wrote the file and ended.
        fake.setFile(base + ".conf", row.training);
        startFastStartAssembly(*assembly);
        expectAssembly(base,
                       {classPath, row.quiet, row.assembly[0], row.assembly[1] + base + ".input",
                        row.assembly[2] + base + ".part"},
                       row.what);
        // The training file has been moved to .input, so a later training start cannot overwrite
        // what the assembler reads.
        EXPECT_FALSE(exists(base + ".conf")) << row.what;
        EXPECT_TRUE(exists(base + ".input")) << row.what;
        // The exit hook and the end of the VM may both say so: once.
        startFastStartAssembly(*assembly);
        EXPECT_EQ(1u, fake.started.size()) << row.what;

        // The next start that holds the lock: the assembler has ended.
        fake.setFile(base + ".part", staticArchive);
        // The 14-byte .part becomes base-14 with the row's suffix and is used with the row's own
        // quiet option.
        EXPECT_EQ((Entries{row.quiet, row.use + base + row.cache}), added(folder, {"-Xmx64m"}, row.mode)) << row.what;
        EXPECT_FALSE(exists(base + ".input")) << row.what;
        // Finding the finished cache starts no assembler.
        EXPECT_EQ(1u, fake.started.size()) << row.what;
    }
}

TEST_F(FastStart, TheAssemblerGetsOnlyTheOptionsThatShapeTheCache) {
    // A VM with the application's options would write over its log files
    // and recording, open its JMX port, take its heap and show its secrets
    // on its command line as the application ends.
    Entries user = {"-Xmx2g", "-Xms2g", "-XX:+AlwaysPreTouch", "-Xlog:gc*:file=C:\\App\\gc.log",
                    "-Xloggc:C:\\App\\old.log", "-XX:LogFile=C:\\App\\vm.log",
                    "-XX:StartFlightRecording=filename=C:\\App\\a.jfr", "-Dtheme=dark",
                    "-Dcom.sun.management.jmxremote.port=9010", "-Ddb.password=hunter2",
                    "--add-opens=java.base/java.lang=ALL-UNNAMED", "-XX:+UseZGC", "-XX:-UseCompressedOops",
                    "-XX:ObjectAlignmentInBytes=16", "-Xbootclasspath/a:C:\\App\\boot.jar",
                    "-Dpath=C:\\a \"b\""};
    // The VM adds these to its own options, so they belong to the key and to the assembler, which
    // gets them through the argument file because it starts without the variable.
    fake.environment["JAVA_TOOL_OPTIONS"] = "-XX:+UseSerialGC -Dtool=1";
    Entries all = {classPath};
    all.insert(all.end(), user.begin(), user.end());
    all.insert(all.end(), {"-XX:+UseSerialGC", "-Dtool=1"});
    // The key covers the class path, the user's options and then the variable's options, in that
    // order.
    std::string base = std::string(folder) + "\\Viewer-" + key(all);
    // The start must train, or no assembly would be left to start.
    ASSERT_FALSE(added(folder, user).empty());
    fake.setFile(base + ".conf", classList);
    startFastStartAssembly(*assembly);
    // Only module and class-path shaping, garbage collector, compressed oops, alignment and boot
    // class path options reach the assembler. Heap sizes, pre-touch, logs, flight recording and
    // every -D property are left out, and from the variable only the collector option is kept.
    expectAssembly(base,
                   {classPath, "--add-opens=java.base/java.lang=ALL-UNNAMED", "-XX:+UseZGC", "-XX:-UseCompressedOops",
                    "-XX:ObjectAlignmentInBytes=16", "-Xbootclasspath/a:C:\\App\\boot.jar", "-XX:+UseSerialGC",
                    quietCds, "-Xshare:dump", "-XX:SharedClassListFile=" + base + ".input",
                    "-XX:SharedArchiveFile=" + base + ".part"},
                   "shaping options");
}

TEST_F(FastStart, AFinishedRecordingLeftBehindIsAssembledByTheNextStart) {
    // Its start ended without telling: System.exit from the console
    // program, or ended from outside.
    for (const auto& row : assemblyRows) {
        SetUp();
        setRelease(row.release);
        if (!row.ownArchive) deleteFile(ownArchive);
        std::string base = this->base(row.mode);
        fake.setFile(base + ".conf", row.training);
        // The next start finds the finished .conf, starts the assembler itself and adds no options
        // while the cache is being made.
        EXPECT_EQ(Entries{}, added(folder, {"-Xmx64m"}, row.mode)) << row.what;
        ASSERT_EQ(1u, fake.started.size()) << row.what;
        // The assembler's last argument is the .part it writes.
        EXPECT_EQ(row.assembly[2] + base + ".part", argumentFile(base).back()) << row.what;
        EXPECT_TRUE(exists(base + ".input")) << row.what;
        startFastStartAssembly(*assembly);
        // The end of this start's VM finds the assembly already running and starts no other.
        EXPECT_EQ(1u, fake.started.size()) << row.what;
    }
}

TEST_F(FastStart, AVmThatEndsBeforeItsFileIsWrittenLeavesNothingToAssemble) {
    struct {
        const char* what;
        bool written;
        std::string bytes;
    } rows[] = {{"no file", false, ""},
                {"no header", true, std::string(32, '\0')},
                // It loads java.lang.Shutdown as it ends.
                {"a class list of a VM ended from outside", true,
                 "# NOTE: Do not modify this file.\njava/lang/Object\njava/lang/ShutdownHooks\n"}};
    for (const auto& row : rows) {
        SetUp();
        std::string base = this->base();
        // Called for its side effect: it leaves the assembly that the end of the VM would use.
        added();
        if (row.written) fake.setFile(base + ".conf", row.bytes);
        startFastStartAssembly(*assembly);
        EXPECT_TRUE(fake.started.empty()) << row.what;
        EXPECT_FALSE(exists(base + ".input")) << row.what;
        // The next start trains anew.
        EXPECT_EQ((Entries{quietCds, "-XX:DumpLoadedClassList=" + base + ".conf"}), added()) << row.what;
    }
}

TEST_F(FastStart, AnAssemblyThatFailedIsNotTriedAgainForTheSameLaunch) {
    // It would fail again at every start, and every start would train.
    setRelease(release("25.0.3"));
    std::string base = this->base(fastStartAot);
    // An .input that was assembled, and a .part of zeros: the assembler ended without a cache.
    fake.setFile(base + ".input", recording);
    fake.setFile(base + ".part", std::string(32, '\0'));
    EXPECT_EQ(Entries{}, added(folder, {"-Xmx64m"}, fastStartAot));
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(exists(base + ".input"));
    EXPECT_FALSE(exists(base + ".part"));
    // The failure is kept as a .failed file, and the assembler's leftovers are removed.
    EXPECT_TRUE(exists(base + ".failed"));
    // Cleared so the next check sees whether that start took a lock.
    fake.locks.clear();
    EXPECT_EQ(Entries{}, added(folder, {"-Xmx64m"}, fastStartAot));
    // With .failed present, the same launch takes no lock and adds nothing.
    EXPECT_TRUE(fake.locks.empty());
    // Another launch trains.
    EXPECT_FALSE(added(folder, {"-Xmx65m"}, fastStartAot).empty());
}

TEST_F(FastStart, ARecordingThatIsNotFinishedIsRecordedAgain) {
    setRelease(release("25.0.3"));
    std::string base = this->base(fastStartAot);
    // Thirty-two zero bytes are no finished recording.
    fake.setFile(base + ".conf", std::string(32, '\0'));
    Entries options = added(folder, {"-Xmx64m"}, fastStartAot);
    EXPECT_TRUE(fake.started.empty());
    ASSERT_FALSE(options.empty());
    // The unfinished .conf was removed, and the new recording start writes a fresh one at the same
    // path.
    EXPECT_EQ("-XX:AOTConfiguration=" + base + ".conf", options.back());
    EXPECT_FALSE(exists(base + ".conf"));
}

TEST_F(FastStart, NothingWithoutAUsableFolder) {
    struct {
        const char* what;
        const char* folder;
        bool makingFails;
    } rows[] = {
        {"cannot be made", "C:\\Locked\\Cache", true},
        {"a file of that name", "C:\\App\\app.jar", false},
        // The VM splits a cache path at the class path's separator, and may
        // read a '%' as the process id; OpenJ9 splits its settings at commas.
        {"a semicolon", "C:\\a;b", false},
        {"a comma", "C:\\a,b", false},
        {"a percent sign", "C:\\100%", false},
    };
    for (const auto& row : rows) {
        SetUp();
        fake.folderMakingFails = row.makingFails;
        EXPECT_EQ(Entries{}, added(row.folder)) << row.what;
        // An unusable folder takes no lock.
        EXPECT_TRUE(fake.locks.empty()) << row.what;
    }
}

TEST_F(FastStart, FoldersAreMadeOneByOne) {
    // Empties the list, so every folder on the path has to be made.
    fake.folders.clear();
    // "\x95\x5C" is one double-byte character: its trail byte ends no folder.
    EXPECT_EQ(2u, added("C:\\\x95\x5C\\Cache").size());
    // The folders are made from the drive down, one per level, and the path is split only at real
    // separators.
    EXPECT_EQ((Entries{"C:", "C:\\\x95\x5C", "C:\\\x95\x5C\\Cache"}), fake.folders);
    // The cache's own folder is the user's alone.
    EXPECT_EQ((Entries{"C:\\\x95\x5C\\Cache"}), fake.privateFolders);
    // Once there, the folder costs one look.
    EXPECT_EQ(2u, added("C:\\\x95\x5C\\Cache").size());
    // Still three: the second start finds the folder and makes none.
    EXPECT_EQ(3u, fake.folders.size());
}

TEST_F(FastStart, TheUsersOwnCacheOptionsWin) {
    // Each of these, given by the user, makes fast start add nothing, make no folder and take no
    // lock.
    for (const char* own : {"-Xshare:off", "-Xshareclasses:name=mine", "-XX:SharedArchiveFile=my.jsa",
                            "-XX:ArchiveClassesAtExit=my.jsa", "-XX:+AutoCreateSharedArchive", "-XX:AOTCache=my.aot",
                            "-XX:AOTMode=off", "-XX:DumpLoadedClassList=my.txt"}) {
        SetUp();
        EXPECT_EQ(Entries{}, added(folder, {"-Xmx64m", own})) << own;
        // The list still holds only the folder from SetUp, so none was made.
        EXPECT_TRUE(fake.folders.size() == 1 && fake.locks.empty()) << own;
    }
}

TEST_F(FastStart, TheKeyChangesWithWhatMakesACacheStale) {
    std::string first = key();
    // The key is 16 characters long and the same for the same inputs.
    EXPECT_EQ(16u, first.size());
    EXPECT_EQ(first, key());
    struct {
        const char* what;
        const char* path;
        std::string bytes;
        long long time;
        Entries options;
        FastStartMode mode;
    } rows[] = {
        {"the jar's size", jar, "jar bytes, longer", 200, {}, fastStartAuto},
        {"the jar's time", jar, "jar bytes", 201, {}, fastStartAuto},
        {"the VM library's time", library, "library", 101, {}, fastStartAuto},
        {"an option", nullptr, "", 0, {classPath, "-Xmx65m"}, fastStartAuto},
        {"a user's option after the others", nullptr, "", 0, {classPath, "-Xmx64m", "-Dtheme=dark"}, fastStartAuto},
        {"the class path", nullptr, "", 0, {"-Djava.class.path=C:\\App\\app.jar;C:\\App\\b.jar", "-Xmx64m"},
         fastStartAuto},
        {"the mode", nullptr, "", 0, {}, fastStartAot},
    };
    for (const auto& row : rows) {
        SetUp();
        if (row.path) {
            deleteFile(row.path);
            // Deleted and rewritten, so the file appears once with its new bytes or time.
            fake.setFileAt(row.path, row.bytes, row.time);
        }
        // A row without options uses the defaults, so that only its file or mode differs.
        EXPECT_NE(first, key(row.options.empty() ? Entries{classPath, "-Xmx64m"} : row.options, row.mode))
            << row.what;
    }
}

TEST_F(FastStart, TheKeyFollowsTheJarsOfAModulePathFolder) {
    fake.folders.push_back("C:\\App\\mods");
    // A jar found only by listing the module path's folder.
    fake.setFileAt("C:\\App\\mods\\viewer.jar", "module", 300);
    Entries options = {"--module-path=C:\\App\\mods", "-Xmx64m"};
    std::string first = key(options);
    deleteFile("C:\\App\\mods\\viewer.jar");
    fake.setFileAt("C:\\App\\mods\\viewer.jar", "module", 301);
    // One second on the jar's time changes the key.
    EXPECT_NE(first, key(options));
}

TEST_F(FastStart, TrainingKeepsTheNewestOtherCaches) {
    // Configurations that take turns keep their caches: the three newest
    // other keys, within a gigabyte.
    const char* oldest = "C:\\Cache\\Viewer-1111111111111111.part";
    const char* older = "C:\\Cache\\Viewer-2222222222222222-12.jsa";
    const char* newer = "C:\\Cache\\Viewer-3333333333333333-12.jsa";
    const char* newerLock = "C:\\Cache\\Viewer-3333333333333333.lock";
    const char* newest = "C:\\Cache\\Viewer-4444444444444444-12.jsa";
    // Its name says 2,000,000,000 bytes, and fake.sizes gives it that size: alone it is over a
    // gigabyte.
    const char* huge = "C:\\Cache\\Viewer-5555555555555555-2000000000.jsa";
    const char* otherProgram = "C:\\Cache\\Viewer2-6666666666666666-12.jsa";
    const char* notACache = "C:\\Cache\\Viewer-notes.txt";
    fake.setFileAt(oldest, dynamicArchive, 10);
    fake.setFileAt(older, dynamicArchive, 20);
    fake.setFileAt(newer, dynamicArchive, 30);
    fake.setFileAt(newerLock, "", 5);
    fake.setFileAt(newest, dynamicArchive, 40);
    fake.setFileAt(huge, dynamicArchive, 50);
    // Gives the file the size its name says, without holding that many bytes.
    fake.sizes[lowered(huge)] = 2000000000;
    fake.setFileAt(otherProgram, dynamicArchive, 1);
    fake.setFileAt(notACache, "", 1);
    EXPECT_EQ(2u, added().size());
    // Removed: huge, though newest, for its size, and oldest, as the fourth newest. Kept: older,
    // newer and newest, newer's lock with them, the file of the program Viewer2, a name that is no
    // cache, and the argument file this training start wrote.
    EXPECT_EQ((Entries{library, ownArchive, jar, java, std::string(home) + "release", older, newer, newerLock,
                       newest, otherProgram, notACache, base() + ".args"}),
              fake.files);
}

TEST_F(FastStart, TheFolderOfALaunch) {
    struct {
        const char* what;
        const char* setting;
        const char* localAppData;
        const char* folder;
    } rows[] = {
        {"the setting", "D:\\Caches\\", nullptr, "D:\\Caches"},
        {"a drive's root", "D:\\", nullptr, "D:\\"},
        {"a share", "\\\\server\\caches", nullptr, "\\\\server\\caches"},
        {"by default", "", "C:\\Users\\u\\AppData\\Local", "C:\\Users\\u\\AppData\\Local\\Viewer\\cache"},
        {"no LOCALAPPDATA: none", "", nullptr, ""},
        {"a relative folder: none", "cache", "C:\\Users\\u\\AppData\\Local", ""},
        {"a drive's current folder: none", "D:cache", nullptr, ""},
        {"the current drive's root: none", "\\ViewerCache", nullptr, ""},
    };
    for (const auto& row : rows) {
        SetUp();
        if (row.localAppData) fake.environment["LOCALAPPDATA"] = row.localAppData;
        String setting, folder, name;
        setting.assign(row.setting);
        // The name comes from the program's file name, without folder or extension.
        EXPECT_TRUE(fastStartFolder("C:\\App\\Viewer.exe", setting, folder, name)) << row.what;
        EXPECT_STREQ(row.folder, folder.text()) << row.what;
        EXPECT_STREQ("Viewer", name.text()) << row.what;
    }
}

TEST_F(FastStart, TheMode) {
    struct {
        const char* value;
        FastStartMode mode;
    } rows[] = {{"auto", fastStartAuto}, {"aot", fastStartAot}, {"", fastStartOff},
                {"Auto", fastStartOff},  {"yes", fastStartOff}, {"auto ", fastStartOff}};
    for (const auto& row : rows) {
        String value;
        value.assign(row.value);
        EXPECT_EQ(row.mode, fastStartMode(value)) << row.value;
    }
}

// The rows share one layout and call no SetUp; only the locks are cleared for each row.
TEST_F(FastStart, FoldersOfClassesAreNotArchived) {
    // HotSpot ends a start that would archive them with an error, after main.
    fake.folders.push_back("C:\\App\\classes");
    // mods holds only viewer.jar, while exploded holds a folder that is itself a module.
    fake.folders.push_back("C:\\App\\mods");
    fake.setFile("C:\\App\\mods\\viewer.jar", "module");
    fake.folders.push_back("C:\\App\\exploded");
    fake.folders.push_back("C:\\App\\exploded\\org.viewer");
    fake.folders.push_back("C:\\App\\exploded\\org.viewer\\org");
    struct {
        const char* what;
        Entries user;
        bool trains;
    } rows[] = {
        {"a class path folder", {"-Djava.class.path=C:\\App\\classes"}, false},
        {"a module path folder of jars", {"--module-path=C:\\App\\mods"}, true},
        {"a module path folder of exploded modules", {"--module-path=C:\\App\\mods;C:\\App\\exploded"}, false},
        {"an exploded module", {"--module-path=C:\\App\\exploded\\org.viewer"}, false},
    };
    for (const auto& row : rows) {
        fake.locks.clear();
        Entries options = added(folder, row.user);
        // A start that trains both adds options and takes the launch's lock.
        EXPECT_EQ(row.trains, !options.empty()) << row.what;
        EXPECT_EQ(row.trains, !fake.locks.empty()) << row.what;
    }
}

TEST_F(FastStart, AgentsAndTheOptionsOfTheEnvironment) {
    // HotSpot archives nothing while an agent runs, and ends such a start
    // with an error after main; only the AOT cache takes agents. The VM
    // adds the options of two variables to its own.
    setRelease(release("25.0.3"));
    struct {
        const char* what;
        Entries user;
        const char* variable;
        const char* value;
        FastStartMode mode;
        bool trains;
    } rows[] = {
        {"a Java agent", {"-javaagent:C:\\App\\agent.jar"}, nullptr, nullptr, fastStartAuto, false},
        {"a native agent", {"-agentlib:jdwp=transport=dt_socket"}, nullptr, nullptr, fastStartAuto, false},
        {"an agent by its path", {"-agentpath:C:\\App\\a.dll"}, nullptr, nullptr, fastStartAuto, false},
        {"a Java agent, with aot", {"-javaagent:C:\\App\\agent.jar"}, nullptr, nullptr, fastStartAot, true},
        {"an agent in JAVA_TOOL_OPTIONS", {}, "JAVA_TOOL_OPTIONS", "-Xmx1g -javaagent:C:\\apm.jar", fastStartAuto,
         false},
        {"sharing off in _JAVA_OPTIONS", {}, "_JAVA_OPTIONS", "-Xshare:off", fastStartAot, false},
        {"other options in JAVA_TOOL_OPTIONS", {}, "JAVA_TOOL_OPTIONS", "-Xmx1g", fastStartAuto, true},
        // JDK 17 refuses to start when it should archive with these.
        {"limited modules", {"--limit-modules=java.base"}, nullptr, nullptr, fastStartAot, false},
        {"an upgrade module path", {"--upgrade-module-path=C:\\up"}, nullptr, nullptr, fastStartAuto, false},
        {"a patched module", {"--patch-module=java.base=C:\\p"}, nullptr, nullptr, fastStartAuto, false},
    };
    for (const auto& row : rows) {
        SetUp();
        setRelease(release("25.0.3"));
        if (row.variable) fake.environment[row.variable] = row.value;
        EXPECT_EQ(row.trains, !added(folder, row.user, row.mode).empty()) << row.what;
    }
    // Their options are part of the key.
    SetUp();
    // The last option carries the file name with the key, so a changed key shows in it.
    std::string plain = added().back();
    fake.environment["JAVA_TOOL_OPTIONS"] = "-Xmx1g";
    EXPECT_NE(plain, added().back());
}

TEST_F(FastStart, TheKeyFollowsWhatTheJarsHold) {
    // A build that makes every file the same size and time (a reproducible
    // zip) changes only the CRC-32 of an entry; the VM checks only the size
    // and time.
    ZipBuilder first, second, library;
    first.add("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nClass-Path: lib/util.jar\r\n\r\n");
    first.add("org/viewer/Text.txt", "version 1");
    second.add("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nClass-Path: lib/util.jar\r\n\r\n");
    second.add("org/viewer/Text.txt", "version 2");
    library.add("org/util/A.class", "a");
    const char* util = "C:\\App\\lib\\util.jar";
    const char* boot = "C:\\App\\boot.jar";
    const std::string modules = std::string(home) + "lib\\modules";
    Entries options = {classPath, "-Xbootclasspath/a:C:\\App\\boot.jar"};
    // Resets the platform and writes every file at a fixed time, so that two layouts differ only
    // in what a row changes.
    auto layOut = [&](const ZipBuilder& jarBuild) {
        SetUp();
        fake.setFileAt(jar, jarBuild.bytes(), 200);
        fake.setFileAt(util, library.bytes(), 300);
        fake.setFileAt(boot, library.bytes(), 400);
        fake.setFileAt(modules, "jimage", 500);
    };
    layOut(first);
    std::string original = key(options);
    EXPECT_EQ(original, key(options));
    struct {
        const char* what;
        const char* path;
        long long time;
    } rows[] = {
        {"a jar that its manifest names", util, 301},
        {"a jar that its manifest names, gone", util, -1},
        {"a boot class path jar", boot, 401},
        {"the runtime's classes", modules.c_str(), 501},
    };
    for (const auto& row : rows) {
        layOut(first);
        // Keeps the bytes, so the row changes only the time, or only whether the file exists.
        std::string bytes = fake.contents[lowered(row.path)];
        deleteFile(row.path);
        if (row.time >= 0) fake.setFileAt(row.path, bytes, row.time);
        EXPECT_NE(original, key(options)) << row.what;
    }
    layOut(second);
    // Same size, same time and the same names; only "version 1" and "version 2" differ, and the
    // key still changes.
    ASSERT_EQ(first.bytes().size(), second.bytes().size());
    EXPECT_NE(original, key(options)) << "one entry's contents";
}

TEST_F(FastStart, AClassPathCycleEnds) {
    ZipBuilder a, b;
    // app.jar names b.jar, and b.jar names app.jar and itself.
    a.add("META-INF/MANIFEST.MF", "Class-Path: b.jar\r\n");
    b.add("META-INF/MANIFEST.MF", "Class-Path: app.jar b.jar\r\n");
    fake.setFile(jar, a.bytes());
    fake.setFile("C:\\App\\b.jar", b.bytes());
    // The key is still computed, with its usual 16 characters: following the manifests stops.
    EXPECT_EQ(16u, key().size());
}

TEST_F(FastStart, WhatTheRuntimeMayNotTrainWith) {
    setRelease(release("25.0.3"));
    struct {
        const char* what;
        Entries user;
        const char* variable;
        const char* value;
        FastStartMode mode;
        Entries last;
    } rows[] = {
        // -Xrun is an agent's older form: HotSpot ends such a training
        // start with an error after main.
        {"-Xrunjdwp", {"-Xrunjdwp:transport=dt_socket,server=y,suspend=n"}, nullptr, nullptr, fastStartAuto, {}},
        // HotSpot's own quoting: the agent is one option.
        {"a quoted agent", {}, "JAVA_TOOL_OPTIONS", "'-javaagent:C:\\My Tools\\apm.jar' -Xmx1g", fastStartAuto, {}},
        {"sharing off, after a quoted property", {}, "_JAVA_OPTIONS", "-Dname=\"a b\" -Xshare:off", fastStartAot, {}},
        // JDK 25's recording start disables a flight recording and writes
        // none: the class list instead.
        {"aot with a flight recording", {"-XX:StartFlightRecording=filename=C:\\a.jfr"}, nullptr, nullptr,
         fastStartAot, {"-XX:DumpLoadedClassList="}},
    };
    for (const auto& row : rows) {
        SetUp();
        setRelease(release("25.0.3"));
        if (row.variable) fake.environment[row.variable] = row.value;
        Entries options = added(folder, row.user, row.mode);
        if (row.last.empty()) {
            EXPECT_EQ(Entries{}, options) << row.what;
        } else {
            ASSERT_FALSE(options.empty()) << row.what;
            // Only the option's start is compared, since its path holds the key.
            EXPECT_EQ(row.last[0], options.back().substr(0, row.last[0].size())) << row.what;
        }
    }
}

TEST_F(FastStart, OnlyWhatTheUserAloneMayWriteIsUsed) {
    // Another user who may write the folder could plant classes in a cache.
    fake.shared = {folder};
    EXPECT_EQ(Entries{}, added());
    EXPECT_TRUE(fake.locks.empty());
    // A cache in the user's own folder that others may write is replaced.
    SetUp();
    std::string cache = base() + "-14.jsa";
    fake.setFile(cache, staticArchive);
    // Others may write this one cache file, so it is removed and training begins anew.
    fake.shared = {cache};
    EXPECT_EQ((Entries{quietCds, "-XX:DumpLoadedClassList=" + base() + ".conf"}), added());
    EXPECT_FALSE(exists(cache));
}

TEST_F(FastStart, NoTrainingWhereItWouldFail) {
    struct {
        const char* what;
        long long freeBytes;
        const char* undeletable;
    } rows[] = {
        // The VM fails as it writes, and says so; JDK 25 ends with 1.
        {"a nearly full drive", 255ll << 20, nullptr},
        {"a training file that cannot be removed", 1ll << 40, ".conf"},
        {"a cache file that cannot be removed", 1ll << 40, ".part"},
    };
    for (const auto& row : rows) {
        SetUp();
        fake.freeBytes = row.freeBytes;
        if (row.undeletable) {
            // Leftovers of eight zero bytes, which training would have to remove first.
            fake.setFile(base() + row.undeletable, std::string(8, '\0'));
            fake.undeletable = {base() + row.undeletable};
        }
        EXPECT_EQ(Entries{}, added()) << row.what;
        EXPECT_TRUE(fake.started.empty()) << row.what;
    }
    SetUp();
    fake.freeBytes = 256ll << 20;
    // The two options of a class list training start.
    EXPECT_EQ(2u, added().size()) << "room enough";
}

TEST_F(FastStart, ACacheThatTheVmDoesNotMapIsRemoved) {
    // Mapped: kept. Not mapped: removed, trained anew; not mapped a second
    // time: this launch trains no more.
    std::string cache = base() + "-14.jsa";
    fake.setFile(cache, staticArchive);
    // Used at first; whether it stays depends on what the VM reports.
    EXPECT_EQ((Entries{quietCds, "-XX:SharedArchiveFile=" + cache}), added());
    // true: the VM mapped the cache, which is kept.
    fastStartVmCreated(*assembly, true);
    EXPECT_TRUE(exists(cache));
    // Each pass puts a whole cache back. On the first refusal it is only removed; on the second a
    // .failed file is written as well.
    for (int refusal = 1; refusal <= 2; ++refusal) {
        deleteFile(cache.c_str());
        fake.setFile(cache, staticArchive);
        EXPECT_EQ((Entries{quietCds, "-XX:SharedArchiveFile=" + cache}), added()) << refusal;
        fastStartVmCreated(*assembly, false);
        EXPECT_FALSE(exists(cache)) << refusal;
        EXPECT_EQ(refusal == 2, exists(base() + ".failed")) << refusal;
    }
    fake.setFile(cache, staticArchive);
    EXPECT_EQ(Entries{}, added());
    // The start after the second refusal gave no options at all.
    EXPECT_TRUE(assembly->given.empty());
}

TEST_F(FastStart, TheLineOfARecordingStartIsKnown) {
    // The VM's own words, its reasons for failing to start too, reach the
    // user; only the recording's line does not.
    struct {
        const char* text;
        bool recording;
    } rows[] = {
        {" AOTConfiguration recorded: C:\\Cache\\Viewer-0123456789abcdef.conf\n", true},
        {"AOTConfiguration recorded: x\n", true},
        {"Error occurred during initialization of VM\n", false},
        {"Could not reserve enough space for 107374182400 KB object heap\n", false},
        {"[0.1s][info][aot] AOTConfiguration recorded elsewhere\n", false},
    };
    for (const auto& row : rows) EXPECT_EQ(row.recording, isRecordingLine(row.text)) << row.text;
    setRelease(release("25.0.3"));
    added(folder, {"-Xmx64m"}, fastStartAot);
    // Only a JDK 25 start with aot records; auto on the same runtime trains a class list.
    EXPECT_TRUE(assembly->records);
    added(folder, {"-Xmx64m"}, fastStartAuto);
    EXPECT_FALSE(assembly->records);
}

TEST_F(FastStart, ARecordingStartWhoseVmDidNotStartIsTheLast) {
    // Its VM's output was silenced, and with it the VM's reason: the next
    // start records no more, and shows it.
    setRelease(release("25.0.3"));
    std::string base = this->base(fastStartAot);
    ASSERT_FALSE(added(folder, {"-Xmx64m"}, fastStartAot).empty());
    // A recording start leaves this file until its VM reports that it came up.
    EXPECT_TRUE(exists(base + ".recording"));
    fastStartVmCreated(*assembly, true);
    EXPECT_FALSE(exists(base + ".recording"));
    // This recording start never reports its VM, so its .recording stays.
    ASSERT_FALSE(added(folder, {"-Xmx64m"}, fastStartAot).empty());
    // The next start finds the .recording, adds nothing, records a .failed and removes the marker.
    EXPECT_EQ(Entries{}, added(folder, {"-Xmx64m"}, fastStartAot));
    EXPECT_TRUE(exists(base + ".failed"));
    EXPECT_FALSE(exists(base + ".recording"));
}

TEST_F(FastStart, AClassListLeftByAVmEndedFromOutsideIsNotAssembled) {
    std::string base = this->base();
    // The VM ended before it loaded java/lang/Shutdown.
    fake.setFile(base + ".conf", "# NOTE: Do not modify this file.\njava/lang/Object\n");
    // The list is removed and the start trains anew without an assembler.
    EXPECT_EQ((Entries{quietCds, "-XX:DumpLoadedClassList=" + base + ".conf"}), added());
    EXPECT_TRUE(fake.started.empty());
}

TEST_F(FastStart, TheAssemblerReadsRelativeEntriesAsTheLaunchDoes) {
    // It runs in the cache folder: app.jar there would be another file.
    fake.currentFolder = "C:\\Work";
    Entries user = {"--module-path=mods", "-Xbootclasspath/a:\\Boot\\b.jar"};
    std::string relative = "-Djava.class.path=app.jar;C:\\Lib\\x.jar";
    StringList options;
    options.append(relative.c_str());
    for (const std::string& option : user) options.append(option.c_str());
    FastStartRequest request;
    request.mode = fastStartAuto;
    request.runtimeHome = home;
    request.vmLibrary = library;
    // JDK 17, set in the request's version directly rather than read from a release file.
    request.version.components[0] = 17;
    request.folder = folder;
    request.name = "Viewer";
    FastStartAssembly assembly;
    ASSERT_TRUE(addFastStartOptions(request, options, assembly));
    ASSERT_EQ(2u, fake.started.size() + assembly.arguments.count());
    std::string base = assembly.training.text();
    // The training path is base + ".conf"; dropping its 5 characters gives the base of every file.
    base.resize(base.size() - 5);
    Entries arguments = argumentFile(base);
    ASSERT_GE(arguments.size(), 3u);
    // app.jar and mods are joined to C:\Work, and the root-relative \Boot\b.jar takes the drive of
    // C:\Work.
    EXPECT_EQ((Entries{"-Djava.class.path=C:\\Work\\app.jar;C:\\Lib\\x.jar", "--module-path=C:\\Work\\mods",
                       "-Xbootclasspath/a:C:\\Boot\\b.jar"}),
              Entries(arguments.begin(), arguments.begin() + 3));
    // Without the current folder, no start trains for it.
    SetUp();
    // After SetUp there is no current folder, so the relative module path cannot be resolved and
    // nothing is added.
    EXPECT_EQ(Entries{}, added(folder, {"--module-path=mods"}));
}
