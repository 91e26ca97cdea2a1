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

// The same rules on UTF-16, unit by unit: no unit is a trail byte, and a
// character that best fit would make a quote or a space stays itself.
TEST(SplitArguments, Utf16) {
    struct { std::u16string text; std::vector<std::u16string> tokens; } rows[] = {
        {u"a  \"b c\"  \"\"", {u"a", u"b c", u""}},
        {u"ab\"c d\"", {u"ab\"c", u"d\""}},
        {u"\"abc def", {u"abc def"}},
        {u"\u0100rchive.txt \u03a9mega.txt", {u"\u0100rchive.txt", u"\u03a9mega.txt"}},
        // Fullwidth quote and ideographic space: neither groups nor separates.
        {u"\uff02a b\uff02 c\u3000d", {u"\uff02a", u"b\uff02", u"c\u3000d"}},
        // A character outside the Basic Multilingual Plane: two units, kept together.
        {u"\U0001F600 \"x \U0001F600\"", {u"\U0001F600", u"x \U0001F600"}},
        {u"", {}},
    };
    for (const auto& row : rows) {
        StringList list;
        const unsigned short* text = reinterpret_cast<const unsigned short*>(row.text.data());
        ASSERT_TRUE(splitArguments(text, text + row.text.size(), list));
        EXPECT_EQ(row.tokens, wideEntries(list));
    }
}

bool isSpaceOrNoBreak(unsigned short unit) { return unit == ' ' || unit == 0xA0; }

bool isAsciiSpaceUnit(unsigned short unit) { return unit < 0x80 && isAsciiSpace(static_cast<unsigned char>(unit)); }

TEST(TrimWhitespace, Table) {
    struct { std::u16string text; bool (*isSpace)(unsigned short); std::u16string expected; } rows[] = {
        {u"  a b  ", isAsciiSpaceUnit, u"a b"},
        {u"\t\n\v\f\r x \t\n\v\f\r", isAsciiSpaceUnit, u"x"},
        {u"a  \t b", isAsciiSpaceUnit, u"a  \t b"},
        {u"ab", isAsciiSpaceUnit, u"ab"},
        {u" \t \r\n", isAsciiSpaceUnit, u""},
        {u"", isAsciiSpaceUnit, u""},
        {u"\xA0 a\xA0", isAsciiSpaceUnit, u"\xA0 a\xA0"},
        {u"\xA0 a \xA0" u"b\xA0 \xA0", isSpaceOrNoBreak, u"a \xA0" u"b"},
        {u"\xA0\xA0", isSpaceOrNoBreak, u""},
        // Codes 0x08 and 0x0E lie just outside the C locale's white space,
        // and U+0120 is no space, though its low byte is one.
        {u"\x08" u"a\x0E\u0120", isAsciiSpaceUnit, u"\x08" u"a\x0E\u0120"},
    };
    for (const auto& row : rows) {
        const unsigned short* start = reinterpret_cast<const unsigned short*>(row.text.data());
        const unsigned short* end = start + row.text.size();
        trimWhitespace(start, end, row.isSpace);
        EXPECT_EQ(row.expected, std::u16string(reinterpret_cast<const char16_t*>(start), end - start));
    }
}

class CollectProgramArguments : public FakePlatformTest {};

TEST_F(CollectProgramArguments, DropsTheProgramName) {
    struct { const char* commandLine; std::vector<std::u16string> arguments; } rows[] = {
        {"\"C:\\Program Files\\App\\Viewer.exe\" one \"two three\"", {u"one", u"two three"}},
        {"Viewer.exe", {}},
        {"  Viewer.exe  a  ", {u"a"}},
        {"", {}},
        {" \t \r\n ", {}},
        // Unquoted, a path with spaces loses only its first piece.
        {"C:\\Program Files\\App\\Viewer.exe a", {u"Files\\App\\Viewer.exe", u"a"}},
        {"Viewer.exe \"\" \"a\\\"b\"", {u"", u"a\\", u"b\""}},
        // Each byte of the fake command line is one unit (Latin-1).
        {"Viewer.exe caf\xe9 \xa0x", {u"caf\u00e9", u"\u00a0x"}},
    };
    for (const auto& row : rows) {
        fake.commandLine = row.commandLine;
        StringList arguments;
        ASSERT_TRUE(collectProgramArguments(arguments)) << row.commandLine;
        EXPECT_EQ(row.arguments, wideEntries(arguments)) << "[" << row.commandLine << "]";
    }
}
