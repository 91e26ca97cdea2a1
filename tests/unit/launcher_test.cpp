// The whole preparation of a launch: settings, then a private runtime, else a
// registered one, then its VM library, and the message when one is missing.
#include <string>
#include <vector>

#include "fake_platform.h"
#include "java_launcher.h"
#include "trace.h"

using Entries = std::vector<std::string>;

class Prepare : public FakePlatformTest {
protected:
    void SetUp() override {
        FakePlatformTest::SetUp();
        fake.modulePath = "C:\\Apps\\Viewer.exe";
        fake.commandLine = "\"C:\\Apps\\Viewer.exe\" file.txt";
        fake.setProfile("C:\\Apps\\Viewer.ini", "Class Path", "Class Path", "viewer.jar");
        fake.setProfile("C:\\Apps\\Viewer.ini", "Java Runtime Environment", "Main Class", "a.Main");
        fake.setProfile("C:\\Apps\\Viewer.ini", "Java Runtime Environment", "Minimum Version", "1.4.2");
        fake.setProfile("C:\\Apps\\Viewer.ini", "Java Runtime Environment", "Maximum Version", "1.6");
        fake.setFile("C:\\Apps\\Viewer.ini", "");
        FakeRegistryKey& registrations = fake.key(javaRegistrationKey);
        registrations.subkeys = {"1.6.0_45"};
        fake.key(std::string(javaRegistrationKey) + "\\1.6.0_45").values["javahome"] = "C:\\Java\\jre6";
    }
};

TEST_F(Prepare, Outcomes) {
    const std::string notFound = std::string("Java Runtime Environment (JRE) not found. Please download and "
                                             "install JRE (between 1.4.2 and 1.6) from: \n") + javaDownloadPage;
    struct { const char* what; Entries files; bool registered; bool ready; std::string library; Entries messages; } rows[] = {
        {"private runtime wins over a registered one",
         {"C:\\Apps\\jre\\bin\\java.dll", "C:\\Apps\\jre\\bin\\server\\jvm.dll", "C:\\Java\\jre6\\bin\\java.dll",
          "C:\\Java\\jre6\\bin\\client\\jvm.dll"},
         true, true, "C:\\Apps\\jre\\bin\\server\\jvm.dll", {}},
        {"registered runtime", {"C:\\Java\\jre6\\bin\\java.dll", "C:\\Java\\jre6\\bin\\client\\jvm.dll"},
         true, true, "C:\\Java\\jre6\\bin\\client\\jvm.dll", {}},
        {"no runtime", {}, false, false, "", {notFound}},
        {"runtime without a VM library", {"C:\\Apps\\bin\\java.dll"}, true, false, "",
         {"Java Virtual Machine (JVM) not found in JRE directory C:\\Apps\\. Please reinstall JRE."}},
    };
    for (const auto& row : rows) {
        SetUp();
        fake.files = row.files;
        if (!row.registered) fake.registry.clear();
        JavaLauncher launcher;
        EXPECT_EQ(row.ready, launcher.prepare()) << row.what;
        EXPECT_STREQ(row.library.c_str(), launcher.vmLibraryPath.text()) << row.what;
        EXPECT_EQ(row.messages, fake.messages) << row.what;
        EXPECT_EQ((std::vector<std::u16string>{u"file.txt"}), wideEntries(launcher.programArguments)) << row.what;
    }
}

TEST_F(Prepare, SettingsFailureStopsBeforeTheRuntimeSearch) {
    fake.setProfile("C:\\Apps\\Viewer.ini", "Class Path", "Class Path", "");
    JavaLauncher launcher;
    EXPECT_FALSE(launcher.prepare());
    EXPECT_EQ((Entries{"Java Class Path was not specified in INI file."}), fake.messages);
}

TEST_F(Prepare, ModulePathFailureIsReportedOnce) {
    fake.modulePathFails = true;
    JavaLauncher launcher;
    EXPECT_FALSE(launcher.prepare());
    EXPECT_EQ(1u, fake.messages.size());
}

// The stack of main's thread: the last -Xss or -XX:ThreadStackSize=, as
// HotSpot reads its sizes.
TEST(RequestedStackSize, LastStackOption) {
    const size_t K = 1024, M = 1 << 20;
    struct { Entries options; size_t size; } rows[] = {
        {{}, 0},
        {{"-Djava.class.path=app.jar", "-Xmx512m"}, 0},
        {{"-Xss16m"}, 16 * M},
        {{"-Xss512k"}, 512 * K},
        {{"-Xss512K"}, 512 * K},
        {{"-Xss2M"}, 2 * M},
        {{"-Xss1g"}, 1024 * M},
        {{"-Xss2097152"}, 2 * M},
        // Rounded up to KB, as the VM keeps it.
        {{"-Xss1000"}, 1 * K},
        {{"-Xss010m"}, 10 * M},
        {{"-Xss0x1000000"}, 16 * M},
        {{"-Xss0X1aK"}, 26 * K},
        {{"-Xss0x10m"}, 16 * M},
        {{"-XX:ThreadStackSize=16384"}, 16 * M},
        {{"-XX:ThreadStackSize=0x4000"}, 16 * M},
        {{"-XX:ThreadStackSize=16k"}, 16 * M},
        {{"-Xss1m", "-Xmx64m", "-Xss4m"}, 4 * M},
        {{"-Xss1m", "-XX:ThreadStackSize=4096"}, 4 * M},
        {{"-XX:ThreadStackSize=4096", "-Xss1m"}, 1 * M},
        // The last one counts, even one the VM will refuse: it says why.
        {{"-Xss4m", "-Xssfoo"}, 0},
        {{"-Xss"}, 0},
        {{"-Xssm"}, 0},
        {{"-Xss4mb"}, 0},
        {{"-Xss4km"}, 0},
        {{"-Xss0x"}, 0},
        {{"-Xss1f"}, 0},
        {{"-Xss99999999999999999999"}, 0},
        {{"-Xss0x100000000"}, 0},
        // More than the 1 GB the VM allows; 6 * 2^32 GB would wrap to 2^63
        // bytes in 64 bits.
        {{"-Xss2g"}, 0},
        {{"-Xss1t"}, 0},
        {{"-XX:ThreadStackSize=1m"}, 1024 * M},
        {{"-XX:ThreadStackSize=1g"}, 0},
        {{"-Xss25769803776g"}, 0},
        // Neither another spelling nor another option.
        {{"-XX:ThreadStackSize 4096"}, 0},
        {{"-XX:ThreadStackSizeX=4096"}, 0},
        {{"-xss4m"}, 0},
        {{"-Dx=-Xss4m"}, 0},
    };
    for (const auto& row : rows) {
        StringList options;
        for (const std::string& option : row.options) ASSERT_TRUE(options.append(option.c_str()));
        EXPECT_EQ(row.size, requestedStackSize(options)) << ::testing::PrintToString(row.options);
    }
}

// The trace masks the values of secrets: of the words "name=value" of a list
// (split as the VM parameters are split), or of a whole item.
TEST(MaskSecrets, ValuesOfSecretNames) {
    struct { const char* text; bool oneItem; const char* masked; } rows[] = {
        {"-Ddb.password=hunter2", true, "-Ddb.password=***"},
        {"--password=pw", true, "--password=***"},
        {"MY_SECRET=1", true, "MY_SECRET=***"},
        {"-Dapi.TOKEN=a b", true, "-Dapi.TOKEN=***"},
        {"-Dx.ApiKey=k", true, "-Dx.ApiKey=***"},
        {"-DPassWD=k", true, "-DPassWD=***"},
        {"-Dx=token=5", true, "-Dx=token=5"},
        {"-Dpass=1", true, "-Dpass=1"},
        {"-Dtok.en=1", true, "-Dtok.en=1"},
        {"-Dsecret", true, "-Dsecret"},
        {"-Dsecret=", true, "-Dsecret=***"},
        {"", true, ""},
        {"-Ddb.password=a -Dx=1  \"-Dapi.token=b c\" -Dy=2", false,
         "-Ddb.password=*** -Dx=1  \"-Dapi.token=***\" -Dy=2"},
        {"-Dpassword=a b", false, "-Dpassword=*** b"},
        // A quote inside a word groups nothing, as in the split.
        {"-Dlabel.inch=12\" -Ddb.password=hunter2", false, "-Dlabel.inch=12\" -Ddb.password=***"},
        // A tab separates no words.
        {"-Dx=1\t-Dpassword=2", false, "-Dx=1\t-Dpassword=2"},
        {"\"-Dpassword=a b\"c -Dy=2", false, "\"-Dpassword=***\"c -Dy=2"},
        // The whole of one item, spaces and all.
        {"-Djavax.net.ssl.keyStorePassword=correct horse battery staple", true,
         "-Djavax.net.ssl.keyStorePassword=***"},
        {"C:\\Program Files\\App", false, "C:\\Program Files\\App"},
    };
    for (const auto& row : rows) {
        String out;
        ASSERT_TRUE(maskSecrets(row.text, row.oneItem, out)) << row.text;
        EXPECT_STREQ(row.masked, out.text()) << row.text;
    }
}
