// Jars as the key of fast start reads them: deflated entries made whole, the
// central directory found from the end, the manifest's values and its
// Class-Path.
#include <string>
#include <vector>

#include "fake_platform.h"
#include "inflate.h"
#include "jar_file.h"
#include "zip_builder.h"

namespace {

// The main section's Class-Path runs onto a line that starts with a space and holds a %20 escape.
// The later "Name:" section has its own Class-Path, which the tests expect to be ignored.
const char manifestText[] =
    "Manifest-Version: 1.0\r\nMain-Class: org.viewer.Main\r\nClass-Path: lib/a.jar lib/b%20c.jar\r\n  lib/d.jar\r\n"
    "Created-By: test\r\n\r\nName: org/viewer/\r\nClass-Path: no.jar\r\n\r\n";
// manifestText, deflated with dynamic codes; and a class list deflated with
// fixed codes and long copies.
const std::string dynamicBlock(
    "\x55\x8d\xb1\x0e\xc2\x30\x0c\x44\x77\x4b\xfe\x07\x2f\x8c\x49\x0a\x63\x46\x3a\x17\x75\x62\x77\x5b\x03\x41\x25"
    "\x91\x9c\x08\xc4\xdf\x43\x93\xa9\xdb\xdd\x93\xee\xdd\xc0\x31\xdc\x24\x17\x73\x15\xcd\x21\x45\x4f\x47\xdb\x21"
    "\x0c\x1c\xa2\xe9\x57\xce\xd9\x53\xd2\xbb\x7d\x07\xf9\x88\xda\x0d\x23\x54\x6e\x46\x2e\x0f\x4f\x6b\x98\x1c\xdb"
    "\x27\x6b\x4d\xd3\xe1\xd4\xcd\x5b\x43\xa0\x0a\x96\x56\x7a\x15\x2e\xb2\x98\xf3\xd7\x53\xf9\xbf\x21\x20\x5c\xf8"
    "\x25\x55\xee\x9a\xdc\xed\xc5\x31\xb5\x29\xc2\x0f",
    120);
// Inflates to 40 copies of two 17-byte lines, 34 × 40 = 1360 bytes. That is why the "over the
// limit" row with a limit of 100 must fail.
const std::string fixedBlock(
    "\xcb\x4a\x2c\x4b\xd4\xcf\x49\xcc\x4b\xd7\xf7\x4f\xca\x4a\x4d\x2e\xe1\xca\x82\x0b\x04\x97\x14\x65\xe6\xa5\x23"
    "\x09\x8c\xaa\x18\x55\x31\xaa\x62\x54\xc5\xa8\x0a\xdc\x2a\x00",
    42);

// Concatenates text the given number of times; zero or a negative count gives an empty string.
std::string repeated(const std::string& text, int times) {
    std::string out;
    while (times-- > 0) out += text;
    return out;
}

// Wraps inflate for std::string data. It copies made by its length rather than to a NUL, so zero
// bytes survive, and it returns inflate's verdict. Output made before a failure still lands in
// out.
bool inflated(const std::string& data, int limit, std::string& out) {
    String made;
    bool whole = inflate(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), limit, made);
    out.assign(made.text(), static_cast<size_t>(made.length()));
    return whole;
}

}  // namespace

TEST(Inflate, MakesDeflatedDataWhole) {
    struct {
        const char* what;
        std::string data;
        std::string made;
    } rows[] = {
        {"dynamic codes", dynamicBlock, manifestText},
        {"fixed codes, copies that overlap", fixedBlock, repeated("java/lang/Object\njava/lang/String\n", 40)},
        {"stored", std::string("\x01\x03\x00\xfc\xff" "abc", 8), "abc"},
    };
    for (const auto& row : rows) {
        std::string out;
        // The 1 << 20 limit (1048576 bytes) is far above any row's output, so only the data can
        // make a row fail.
        EXPECT_TRUE(inflated(row.data, 1 << 20, out)) << row.what;
        EXPECT_EQ(row.made, out) << row.what;
    }
}

TEST(Inflate, RefusesBrokenData) {
    struct {
        const char* what;
        std::string data;
        int limit;
    } rows[] = {
        {"cut short", dynamicBlock.substr(0, 60), 1 << 20},
        {"over the limit", fixedBlock, 100},
        {"the reserved block type", std::string("\x07", 1), 1 << 20},
        {"a stored length that its complement denies", std::string("\x01\x03\x00\xfc\xfe" "abc", 8), 1 << 20},
        {"a copy from before the start", std::string("\x03\x02\x00", 3), 1 << 20},
        {"empty", "", 1 << 20},
    };
    // Every row must be refused; out is left unchecked because these tests do not require anything
    // about partial output.
    for (const auto& row : rows) {
        std::string out;
        EXPECT_FALSE(inflated(row.data, row.limit, out)) << row.what;
    }
}

// The fixture comes from FakePlatformTest, which supplies fake; setFile places bytes at a path so
// FileReader can open them.
class JarFile : public FakePlatformTest {};

TEST_F(JarFile, ReadsTheDirectoryAndTheManifest) {
    struct {
        const char* what;
        std::string prefix;
        std::string comment;
        bool deflated;
    } rows[] = {
        {"a plain jar", "", "", false},
        {"a deflated manifest", "", "", true},
        {"a script before the zip", "#!/bin/sh\nexec java -jar \"$0\"\n", "", true},
        {"a comment at the end, past the first read", "", std::string(9000, 'c'), false},
    };
    for (const auto& row : rows) {
        // GoogleTest runs SetUp once before the body, so calling it here resets the fake platform
        // between rows.
        SetUp();
        ZipBuilder zip;
        zip.prefix = row.prefix;
        zip.add("org/viewer/Main.class", "class bytes");
        if (row.deflated) {
            zip.addDeflated("META-INF/MANIFEST.MF", dynamicBlock, manifestText);
        } else {
            zip.add("META-INF/MANIFEST.MF", manifestText);
        }
        // The 9000-byte comment row puts the end record more than 9000 bytes before the file's
        // end, so the directory search must reach beyond its first read.
        fake.setFile("C:\\App\\app.jar", zip.bytes(row.comment));
        FileReader jar;
        JarDirectory directory;
        String manifest, value;
        ASSERT_TRUE(jar.open("C:\\App\\app.jar")) << row.what;
        ASSERT_TRUE(readJarDirectory(jar, directory)) << row.what;
        // The records read must equal ZipBuilder's central directory byte for byte.
        EXPECT_EQ(zip.directory(), std::string(directory.records.text(), directory.records.length())) << row.what;
        // The lower-case name still finds the entry, so lookup ignores case.
        ASSERT_TRUE(readJarEntry(jar, directory, "meta-inf/manifest.mf", 1 << 20, manifest)) << row.what;
        EXPECT_STREQ(manifestText, manifest.text()) << row.what;
        EXPECT_FALSE(readJarEntry(jar, directory, "META-INF/OTHER.MF", 1 << 20, value)) << row.what;
        // The entry exists, but a limit of 10 bytes is smaller than the manifest, so the read is
        // refused.
        EXPECT_FALSE(readJarEntry(jar, directory, "META-INF/MANIFEST.MF", 10, value)) << row.what;
    }
}

TEST_F(JarFile, NoZipFile) {
    // Three inputs that must each be refused: an empty file, a bare four-byte end signature far
    // shorter than a whole record, and 100 bytes with no signature.
    for (const std::string& bytes : {std::string(""), std::string("PK\x05\x06", 4), std::string(100, 'x')}) {
        fake.setFile("C:\\App\\app.jar", bytes);
        FileReader jar;
        JarDirectory directory;
        ASSERT_TRUE(jar.open("C:\\App\\app.jar"));
        EXPECT_FALSE(readJarDirectory(jar, directory)) << bytes.size();
    }
}

TEST_F(JarFile, TheManifestsClassPath) {
    String value;
    // The key matches regardless of case, while "Name" occurs only in a later section and so is
    // not a main attribute.
    ASSERT_TRUE(manifestValue(manifestText, "main-class", value));
    EXPECT_STREQ("org.viewer.Main", value.text());
    EXPECT_FALSE(manifestValue(manifestText, "Name", value));
    StringList paths;
    ASSERT_TRUE(appendManifestClassPath("C:\\App\\app.jar", manifestText, paths));
    // Joined across the continuation line, decoded, from the jar's folder;
    // a section's Class-Path is no main attribute.
    EXPECT_EQ((std::vector<std::string>{"C:\\App\\lib\\a.jar", "C:\\App\\lib\\b c.jar", "C:\\App\\lib\\d.jar"}),
              entries(paths));
    paths.clear();
    // Only ok.jar survives here: entries ending in '/', file: URLs, paths starting with '/' and
    // drive-letter paths are all dropped. A doubled space between entries and a bare "\n" line end
    // are accepted.
    ASSERT_TRUE(appendManifestClassPath("C:\\App\\app.jar",
                                        "Class-Path: classes/ file:/C:/x.jar /abs.jar C:\\y.jar  ok.jar\n", paths));
    EXPECT_EQ((std::vector<std::string>{"C:\\App\\ok.jar"}), entries(paths));
}
