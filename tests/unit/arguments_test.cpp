// Splitting parameter and command lines, and trimming white space.
#include <string>
#include <vector>

#include "arguments.h"
#include "fake_platform.h"
#include "java_launcher.h"

using Entries = std::vector<std::string>;

TEST(SplitArguments, Table) {
    struct { const char* text; Entries tokens; } rows[] = {
        {"a  \"b c\"  \"\"", {"a", "b c", ""}},
        {"\"b c\"d", {"b c", "d"}},
        {"ab\"c d\"", {"ab\"c", "d\""}},
        {"\"a\"\"b\"", {"a", "b"}},
        {"\"abc def", {"abc def"}},
        {"abc \"", {"abc", ""}},
        {"a\\\"b", {"a\\\"b"}},
        {"a\tb c", {"a\tb", "c"}},
        {"a \tb", {"a", "\tb"}},
        {" a", {"", "a"}},
        {"a   ", {"a"}},
        {"-Xmx256m \"-Dapp.title=A B\"", {"-Xmx256m", "-Dapp.title=A B"}},
        {"", {}},
        // A double-byte character ends where its trail byte ends; the space after it separates.
        {"\x95\x5C b", {"\x95\x5C", "b"}},
        {"\"\x95\x5C c\" d", {"\x95\x5C c", "d"}},
        // The fake code page takes '"' as a trail byte: it neither opens nor closes a group.
        {"\"x\x81\" y\"", {"x\x81\" y"}},
    };
    for (const auto& row : rows) {
        StringList list;
        ASSERT_TRUE(splitArguments(row.text, list)) << row.text;
        EXPECT_EQ(row.tokens, entries(list)) << "[" << row.text << "]";
    }
}

TEST(SplitArguments, AppendsAfterExistingEntries) {
    StringList list;
    ASSERT_TRUE(list.append("-Djava.class.path=app.jar"));
    ASSERT_TRUE(splitArguments("-Xmx64m \"-Da=b c\"", list));
    ASSERT_TRUE(splitArguments("", list));
    EXPECT_EQ((Entries{"-Djava.class.path=app.jar", "-Xmx64m", "-Da=b c"}), entries(list));
}

bool isSpaceOrNoBreak(unsigned char byte) { return isAsciiSpace(byte) || byte == 0xA0; }

TEST(TrimWhitespace, Table) {
    struct { const char* text; ByteTest isSpace; const char* expected; } rows[] = {
        {"  a b  ", isAsciiSpace, "a b"},
        {"\t\n\v\f\r x \t\n\v\f\r", isAsciiSpace, "x"},
        {"a  \t b", isAsciiSpace, "a  \t b"},
        {"ab", isAsciiSpace, "ab"},
        {" \t \r\n", isAsciiSpace, ""},
        {"", isAsciiSpace, ""},
        {"\xA0 a\xA0", isAsciiSpace, "\xA0 a\xA0"},
        {"\xA0 a \xA0" "b\xA0 \xA0", isSpaceOrNoBreak, "a \xA0" "b"},
        {"\xA0\xA0", isSpaceOrNoBreak, ""},
        // Bytes 0x08 and 0x0E lie just outside the C locale's white space.
        {"\x08" "a\x0E", isAsciiSpace, "\x08" "a\x0E"},
        // A double-byte character is tested on its lead byte alone: its trail byte ' ' stays.
        {"a\x81 ", isAsciiSpace, "a\x81 "},
    };
    for (const auto& row : rows) {
        String text;
        ASSERT_TRUE(text.assign(row.text));
        trimWhitespace(text, row.isSpace);
        EXPECT_STREQ(row.expected, text.text()) << "[" << row.text << "]";
        EXPECT_EQ(static_cast<int>(std::string(row.expected).size()), text.length()) << "[" << row.text << "]";
    }
}

class CollectProgramArguments : public FakePlatformTest {};

TEST_F(CollectProgramArguments, DropsTheProgramName) {
    struct { const char* commandLine; Entries arguments; } rows[] = {
        {"\"C:\\Program Files\\App\\Viewer.exe\" one \"two three\"", {"one", "two three"}},
        {"Viewer.exe", {}},
        {"  Viewer.exe  a  ", {"a"}},
        {"", {}},
        {" \t \r\n ", {}},
        // Unquoted, a path with spaces loses only its first piece.
        {"C:\\Program Files\\App\\Viewer.exe a", {"Files\\App\\Viewer.exe", "a"}},
        {"Viewer.exe \"\" \"a\\\"b\"", {"", "a\\", "b\""}},
    };
    for (const auto& row : rows) {
        fake.commandLine = row.commandLine;
        StringList arguments;
        ASSERT_TRUE(collectProgramArguments(arguments)) << row.commandLine;
        EXPECT_EQ(row.arguments, entries(arguments)) << "[" << row.commandLine << "]";
    }
}
