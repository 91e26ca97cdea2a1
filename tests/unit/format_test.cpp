// The message formatter: only "%s" and "%d" are directives, the text and the
// number are taken literally, and the result is capped like wvsprintfA's.
#include <limits.h>

#include <string>

#include "fake_platform.h"
#include "format.h"

TEST(FormatMessage, Directives) {
    struct { const char* format; const char* text; int number; const char* expected; } rows[] = {
        {"Error %s (errno = %d).", "no file", 2, "Error no file (errno = 2)."},
        {"%s and %s", "x", 0, "x and x"},
        {"%d%d", "", 7, "77"},
        {"plain", "unused", 1, "plain"},
        {"", "text", 1, ""},
        // Text and number are never interpreted.
        {"[%s]", "%d %s %%", 5, "[%d %s %%]"},
        // Only %s and %d: other directives are copied unchanged.
        {"%x %i %ls %5d %", "t", 3, "%x %i %ls %5d %"},
        {"100%%", "", 0, "100%"},
        {"%%s %%d", "t", 3, "%s %d"},
        {"%%%s", "t", 3, "%t"},
        {"%d", "", 0, "0"},
        {"%d", "", -42, "-42"},
        {"%d", "", INT_MAX, "2147483647"},
        {"%d", "", INT_MIN, "-2147483648"},
    };
    for (const auto& row : rows) {
        String out;
        ASSERT_TRUE(out.assign("previous contents"));
        ASSERT_TRUE(formatMessage(out, row.format, row.text, row.number)) << row.format;
        EXPECT_STREQ(row.expected, out.text()) << row.format;
        EXPECT_EQ(static_cast<int>(std::string(row.expected).size()), out.length()) << row.format;
    }
}

TEST(FormatMessage, OutputIsCappedAtFormatLimit) {
    ASSERT_EQ(1023, formatLimit);
    const std::string fits(1022, 'a');
    const std::string huge(5000, 'b');
    struct { const char* format; std::string text; int number; std::string expected; } rows[] = {
        {"%s", fits, 0, fits},
        {"%sc", fits, 0, fits + "c"},
        {"%scd", fits, 0, fits + "c"},
        {"%s%d", fits, -12, fits + "-"},
        {"%s%%", fits + "a", 0, fits + "a"},
        {"x%sy", huge, 0, "x" + huge.substr(0, 1022)},
        {"%s %s", huge, 0, huge.substr(0, 1023)},
    };
    for (const auto& row : rows) {
        String out;
        ASSERT_TRUE(formatMessage(out, row.format, row.text.c_str(), row.number)) << row.format;
        EXPECT_EQ(row.expected, std::string(out.text())) << row.format;
        EXPECT_EQ(static_cast<int>(row.expected.size()), out.length()) << row.format;
    }
    // A format longer than the limit is capped too.
    std::string longFormat(3000, 'f');
    String out;
    ASSERT_TRUE(formatMessage(out, longFormat.c_str(), "", 0));
    EXPECT_EQ(1023, out.length());
}
