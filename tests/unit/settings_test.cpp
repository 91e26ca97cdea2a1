// The settings file beside the executable and what the launcher reads from it.
#include <string.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "settings.h"

using Entries = std::vector<std::string>;

TEST(SettingsPath, FromModulePath) {
    struct { const char* modulePath; bool result; const char* path; } rows[] = {
        {"C:\\Apps\\Viewer.exe", true, "C:\\Apps\\Viewer.ini"},
        {"C:\\Apps\\Viewer.v2.exe", true, "C:\\Apps\\Viewer.v2.ini"},
        // Only the file name's '.' counts: an extensionless program in a
        // folder with a '.' has no settings file.
        {"C:\\my.apps\\Viewer", false, "unchanged"},
        {"C:\\my.apps\\Viewer.exe", true, "C:\\my.apps\\Viewer.ini"},
        // "\x95\x5C" is one double-byte character: its trail byte ends no folder.
        {"C:\\Apps\\x.\x95\x5Cy", true, "C:\\Apps\\x.ini"},
        {"C:\\Apps\\\x95\x5C.exe", true, "C:\\Apps\\\x95\x5C.ini"},
        {"Viewer.", true, "Viewer.ini"},
        {"C:\\Apps\\Viewer", false, "unchanged"},
        {"", false, "unchanged"},
    };
    for (const auto& row : rows) {
        String out;
        ASSERT_TRUE(out.assign("unchanged"));
        EXPECT_EQ(row.result, settingsPathFromModulePath(row.modulePath, out)) << row.modulePath;
        EXPECT_STREQ(row.path, out.text()) << row.modulePath;
    }
}

namespace {

const char iniPath[] = "C:\\Apps\\Viewer.ini";
const char runtimeSection[] = "Java Runtime Environment";

const int M = versionFillMaximum;

std::string show(const VersionNumber& v) {
    return std::to_string(v.components[0]) + "." + std::to_string(v.components[1]) + "." +
           std::to_string(v.components[2]) + "." + std::to_string(v.components[3]);
}

}  // namespace

class ReadSettings : public FakePlatformTest {
protected:
    void SetUp() override {
        FakePlatformTest::SetUp();
        fake.modulePath = "C:\\Apps\\Viewer.exe";
        fake.setProfile(iniPath, "Class Path", "Class Path", "lib\\viewer.jar;lib\\util.jar");
        fake.setProfile(iniPath, runtimeSection, "Main Class", "org.example.viewer.Main");
        fake.setFile(iniPath, "");
    }
    void set(const char* key, const char* value) { fake.setProfile(iniPath, runtimeSection, key, value); }
    // Names the settings file of the program at modulePath and reads it.
    bool read(LaunchSettings& settings, const char* modulePath = "C:\\Apps\\Viewer.exe") {
        SettingsFile file;
        return openSettings(modulePath, file, 0) && readSettings(file, 0, settings);
    }
};

TEST_F(ReadSettings, ClassPathThenVmParametersInOrder) {
    set("Virtual Machine Parameters", "-Xmx256m \"-Dapp.title=A B\" -Djava.class.path=other.jar");
    set("Minimum Version", "1.5.0_10");
    set("Maximum Version", "1.6");
    LaunchSettings settings;
    ASSERT_TRUE(read(settings));
    EXPECT_EQ((Entries{"-Djava.class.path=lib\\viewer.jar;lib\\util.jar", "-Xmx256m", "-Dapp.title=A B",
                       "-Djava.class.path=other.jar"}),
              entries(settings.vmOptions));
    EXPECT_STREQ("org/example/viewer/Main", settings.mainClass.text());
    EXPECT_EQ("1.5.0.10", show(settings.minimumVersion));
    EXPECT_EQ("1.6.65535.65535", show(settings.maximumVersion));
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(ReadSettings, VersionBounds) {
    struct { const char* minimum; const char* maximum; std::string low, high; } rows[] = {
        {nullptr, nullptr, "0.0.0.0", "0.0.0.0"},
        {"", "", "0.0.0.0", "0.0.0.0"},
        {"any", "any", "0.0.0.0", "65535.65535.65535.65535"},
        // "any" is matched exactly; other spellings are parsed and hold no digit.
        {"Any", "Any", "0.0.0.0", "0.0.0.0"},
        {"1.4.2", "1.6.0_20", "1.4.2.0", "1.6.0.20"},
        {"jre 5", "0", "5.0.0.0", "0.65535.65535.65535"},
    };
    for (const auto& row : rows) {
        SetUp();
        if (row.minimum) set("Minimum Version", row.minimum);
        if (row.maximum) set("Maximum Version", row.maximum);
        LaunchSettings settings;
        ASSERT_TRUE(read(settings));
        EXPECT_EQ(row.low, show(settings.minimumVersion)) << (row.minimum ? row.minimum : "(missing)");
        EXPECT_EQ(row.high, show(settings.maximumVersion)) << (row.maximum ? row.maximum : "(missing)");
    }
}

TEST_F(ReadSettings, NoParametersGiveTheClassPathAlone) {
    LaunchSettings settings;
    ASSERT_TRUE(read(settings));
    EXPECT_EQ((Entries{"-Djava.class.path=lib\\viewer.jar;lib\\util.jar"}), entries(settings.vmOptions));
}

TEST_F(ReadSettings, Failures) {
    // readError: why the settings file could not be opened (2: it is not there).
    struct { const char* what; const char* modulePath; bool exists; const char* classPath; const char* mainClass; int readError; Entries messages; } rows[] = {
        {"no class path", "C:\\Apps\\Viewer.exe", true, "", "a.Main", 2, {"Java Class Path was not specified in INI file."}},
        {"no main class", "C:\\Apps\\Viewer.exe", true, "app.jar", "", 2, {"Main class was not specified in INI file."}},
        {"no settings file", "C:\\Apps\\Viewer.exe", false, "", "", 2, {"INI file C:\\Apps\\Viewer.ini was not found."}},
        // A file that is there but cannot be opened (5: a folder of that name;
        // 206: a path too long) reads as empty: its values are not missing.
        {"cannot be opened", "C:\\Apps\\Viewer.exe", false, "", "", 206, {"Windows exception: C:\\Apps\\Viewer.ini (errno = 206).\n"}},
        // Without a '.' no settings file can be named: false, and nothing is shown.
        {"no dot", "C:\\Apps\\Viewer", true, "app.jar", "a.Main", 2, {}},
        // C:\my.ini is not read (it would say the class path is missing).
        {"a dot only in a folder name", "C:\\my.apps\\Viewer", true, "app.jar", "a.Main", 2, {}},
    };
    for (const auto& row : rows) {
        SetUp();
        if (!row.exists) fake.contents.clear();
        fake.readError = row.readError;
        fake.setProfile(iniPath, "Class Path", "Class Path", row.classPath);
        set("Main Class", row.mainClass);
        LaunchSettings settings;
        EXPECT_FALSE(read(settings, row.modulePath)) << row.what;
        EXPECT_EQ(row.messages, fake.messages) << row.what;
    }
}


TEST_F(ReadSettings, ClassPathWildcards) {
    // In code page 932 "\x95\x5C" is one character: its trail byte ends no folder.
    for (const char* file : {"C:\\Apps\\lib\\b.jar", "C:\\Apps\\lib\\A.JAR", "C:\\Apps\\lib\\c.Jar",
                             "C:\\Apps\\lib\\notes.txt", "C:\\Apps\\lib\\sub\\d.jar", "C:\\Apps\\empty\\x.txt",
                             ".\\here.jar", "C:\\Apps\\\x95\\z.jar"}) {
        fake.setFile(file, "");
    }
    struct { const char* classPath; const char* expanded; } rows[] = {
        {"%EXEDIR%\\lib\\*", "C:\\Apps\\lib\\A.JAR;C:\\Apps\\lib\\b.jar"},
        {"C:\\Apps\\lib/*", "C:\\Apps\\lib/A.JAR;C:\\Apps\\lib/b.jar"},
        {"*", "here.jar"},
        {"C:\\Apps\\empty\\*;app.jar", "app.jar"},
        {"app.jar;C:\\Apps\\missing\\*", "app.jar"},
        {"a.jar;;%EXEDIR%\\lib\\*;b.jar", "a.jar;;C:\\Apps\\lib\\A.JAR;C:\\Apps\\lib\\b.jar;b.jar"},
        // '*' anywhere else is taken as written.
        {"C:\\Apps\\lib\\a*.jar", "C:\\Apps\\lib\\a*.jar"},
        {"C:\\Apps\\lib\\*\\x.jar;lib*", "C:\\Apps\\lib\\*\\x.jar;lib*"},
        {"C:\\Apps\\\x95\x5C*", "C:\\Apps\\\x95\x5C*"},
    };
    for (const auto& row : rows) {
        fake.setProfile(iniPath, "Class Path", "Class Path", row.classPath);
        LaunchSettings settings;
        ASSERT_TRUE(read(settings)) << row.classPath;
        EXPECT_EQ(std::string("-Djava.class.path=") + row.expanded, settings.vmOptions.at(0)) << row.classPath;
    }
}

TEST_F(ReadSettings, UserVmOptionsComeLast) {
    const char* path = "C:\\Users\\u\\Viewer.vmoptions";
    fake.environment["APPDATA"] = "C:\\Users\\u";
    set("Virtual Machine Parameters", "-Xmx256m");
    set("User VM Options", "%APPDATA%\\Viewer.vmoptions");
    // readError: why the file cannot be read when it is not there. After a
    // failure the options are not looked at.
    struct { const char* what; const char* bytes; int size; int readError; Entries options; Entries messages; } rows[] = {
        {"no file", 0, 0, 2, {"-Xmx256m"}, {}},
        {"no folder", 0, 0, 3, {"-Xmx256m"}, {}},
        {"comments, blank lines and blanks", "# memory\r\n\r\n  -Xmx4g \t\r\n#-Xmx8g\n-Dviewer.user=a b", -1, 2,
         {"-Xmx256m", "-Xmx4g", "-Dviewer.user=a b"}, {}},
        {"UTF-8 without a mark", "-Dviewer.user=Caf\xc3\xa9\r\n", -1, 2, {"-Xmx256m", "-Dviewer.user=Caf\xe9"}, {}},
        {"cannot be read", 0, 0, 5, {},
         {"User VM Options file C:\\Users\\u\\Viewer.vmoptions cannot be read (errno = 5).\n"}},
        {"outside the code page", "\xff\xfe-\0X\0\0\x01", 8, 2, {},
         {"User VM Options file C:\\Users\\u\\Viewer.vmoptions has characters outside the system's code page: "
          "U+0100 in -X?.\n"}},
    };
    for (const auto& row : rows) {
        fake.contents.erase(lowered(path));
        if (row.bytes) fake.setFile(path, std::string(row.bytes, row.size < 0 ? strlen(row.bytes) : row.size));
        fake.readError = row.readError;
        fake.messages.clear();
        LaunchSettings settings;
        EXPECT_EQ(row.messages.empty(), read(settings)) << row.what;
        Entries options = entries(settings.vmOptions);
        if (!options.empty()) options.erase(options.begin());
        if (row.messages.empty()) EXPECT_EQ(row.options, options) << row.what;
        EXPECT_EQ(row.messages, fake.messages) << row.what;
    }
}

TEST_F(ReadSettings, ModulePathStandsInForTheClassPath) {
    // (class path, VM parameters, options passed, message). java's two-part
    // "-p PATH" and "--module-path PATH" become the one option the VM takes.
    struct { const char* classPath; const char* parameters; Entries options; Entries messages; } rows[] = {
        {"", "--module-path=%EXEDIR%\\mods --add-modules=app", {"--module-path=C:\\Apps\\mods", "--add-modules=app"}, {}},
        {"", "-p mods --add-modules=app", {"--module-path=mods", "--add-modules=app"}, {}},
        {"", "-Xmx64m --module-path \"my mods\"", {"-Xmx64m", "--module-path=my mods"}, {}},
        {"lib\\a.jar", "-p mods", {"-Djava.class.path=lib\\a.jar", "--module-path=mods"}, {}},
        // No module path: today's message.
        {"", "", {}, {"Java Class Path was not specified in INI file."}},
        {"", "--add-modules=app -Dm=--module-path=x", {}, {"Java Class Path was not specified in INI file."}},
        {"", "-pmods", {}, {"Java Class Path was not specified in INI file."}},
        {"", "-Xmx64m -p", {}, {"Java Class Path was not specified in INI file."}},
    };
    for (const auto& row : rows) {
        SetUp();
        fake.setProfile(iniPath, "Class Path", "Class Path", row.classPath);
        set("Virtual Machine Parameters", row.parameters);
        LaunchSettings settings;
        EXPECT_EQ(row.messages.empty(), read(settings)) << row.parameters;
        EXPECT_EQ(row.options, entries(settings.vmOptions)) << row.parameters;
        EXPECT_EQ(row.messages, fake.messages) << row.parameters;
    }
}

TEST_F(ReadSettings, WorkingDirectory) {
    // (value, result, the folder made current, message)
    struct { const char* value; bool result; const char* folder; Entries messages; } rows[] = {
        {nullptr, true, "", {}},
        {"", true, "", {}},
        {"%EXEDIR%\\work", true, "C:\\Apps\\work", {}},
        {"%HOMEDRIVE%\\Data", true, "D:\\Data", {}},
        {"%EXEDIR%\\gone", false, "", {"Working Directory C:\\Apps\\gone in INI file was not found."}},
    };
    for (const auto& row : rows) {
        SetUp();
        fake.environment["HOMEDRIVE"] = "D:";
        fake.files = {"C:\\Apps\\Work", "D:\\Data"};
        if (row.value) set("Working Directory", row.value);
        SettingsFile file;
        ASSERT_TRUE(openSettings("C:\\Apps\\Viewer.exe", file, 0));
        EXPECT_EQ(row.result, enterWorkingDirectory(file, 0)) << (row.value ? row.value : "(missing)");
        EXPECT_EQ(row.folder, fake.currentFolder) << (row.value ? row.value : "(missing)");
        EXPECT_EQ(row.messages, fake.messages) << (row.value ? row.value : "(missing)");
    }
}

TEST_F(ReadSettings, FastStart) {
    fake.environment["CACHES"] = "D:\\Caches";
    struct {
        const char* mode;
        const char* folder;
        FastStartMode read;
        const char* readFolder;
    } rows[] = {
        {nullptr, nullptr, fastStartOff, ""},
        {"auto", nullptr, fastStartAuto, ""},
        {"aot", "%CACHES%\\Viewer", fastStartAot, "D:\\Caches\\Viewer"},
        {"auto", "%EXEDIR%\\cache", fastStartAuto, "C:\\Apps\\cache"},
        // Read only when it counts.
        {"on", "%CACHES%", fastStartOff, ""},
        // No folder that a narrow path names: no fast start, and the start
        // goes on (the default folder would be another one).
        {"auto", "C:\\\xC5\x81ukasz\\cache", fastStartOff, ""},
    };
    for (const auto& row : rows) {
        SetUp();
        fake.environment["CACHES"] = "D:\\Caches";
        if (row.mode) set("Fast Start", row.mode);
        if (row.folder) set("Fast Start Folder", row.folder);
        LaunchSettings settings;
        EXPECT_TRUE(read(settings)) << row.mode;
        EXPECT_EQ(row.read, settings.fastStart) << row.mode;
        EXPECT_STREQ(row.readFolder, settings.fastStartFolder.text()) << row.mode;
        EXPECT_TRUE(fake.messages.empty()) << row.mode;
    }
}

TEST(DescribeOutsideCodePage, TheFirstCharacterAndWhatHoldsIt) {
    // The fake code page is Latin-1: a unit above 0xFF is outside it.
    struct {
        std::u16string text;
        ItemSplit split;
        const char* described;
    } rows[] = {
        {u"-Xmx1g -Dviewer.greek=\u03a9mega -Dz=\u0100", optionWords, "U+03A9 in -Dviewer.greek=?mega"},
        {u"-Ddb.password=\u03a9mega", optionWords, "U+03A9 in -Ddb.password=***"},
        {u"\"-Dtitle=a \u0100\" -Dx=1", optionWords, "U+0100 in -Dtitle=a ?"},
        {u"C:\\ok.jar;C:\\\u0141ib\\a.jar;C:\\b.jar", pathEntries, "U+0141 in C:\\?ib\\a.jar"},
        {u"app.\u4e2d\u6587", wholeValue, "U+4E2D in app.??"},
        {u"-Demoji=\U0001F600", optionWords, "U+1F600 in -Demoji=??"},
        {u"caf\u00e9 only", wholeValue, ""},
    };
    for (const auto& row : rows) {
        String out;
        ASSERT_TRUE(describeOutsideCodePage(reinterpret_cast<const unsigned short*>(row.text.data()),
                                            static_cast<int>(row.text.size()), row.split, out));
        EXPECT_STREQ(row.described, out.text());
    }
}
