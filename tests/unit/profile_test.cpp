// The settings file's text: which encoding its bytes are read in, and the
// value of a key as the profile reader gives it (the full table of the
// reader's rules runs under Wine against the system's reader: profile_test.py).
#include <string>

#include "fake_platform.h"
#include "profile.h"

namespace {

std::u16string decoded(const std::string& bytes) {
    String text;
    EXPECT_TRUE(decodeSettingsText(bytes.data(), static_cast<int>(bytes.size()), text));
    return std::u16string(reinterpret_cast<const char16_t*>(profileUnits(text)), text.length() / 2);
}

std::u16string value(const std::u16string& text, const char* section, const char* key, bool keepQuotes = false) {
    ProfileValue found = findProfileValue(reinterpret_cast<const unsigned short*>(text.data()),
                                          static_cast<int>(text.size()), section, key, keepQuotes);
    return std::u16string(reinterpret_cast<const char16_t*>(found.units), static_cast<size_t>(found.count));
}

}  // namespace

TEST(SettingsText, Encodings) {
    // The fake platform's ANSI code page is Latin-1: each byte one unit.
    struct { const char* what; std::string bytes; std::u16string text; } rows[] = {
        {"ASCII", "a=b\r\n", u"a=b\r\n"},
        {"empty", "", u""},
        {"UTF-16 with a mark", std::string("\xff\xfe" "a\0\xe9\0\0\x01", 8), u"a\u00e9\u0100"},
        {"UTF-16 big-endian with a mark", std::string("\xfe\xff\0a\0\xe9\x01\0", 8), u"a\u00e9\u0100"},
        {"UTF-16: an odd last byte is dropped", std::string("\xff\xfe" "a\0b", 5), u"a"},
        {"UTF-8 with a mark", "\xef\xbb\xbf" "Caf\xc3\xa9", u"Caf\u00e9"},
        {"UTF-8 with a mark, ASCII", "\xef\xbb\xbf" "a", u"a"},
        {"UTF-8 without a mark", "Caf\xc3\xa9 \xc4\x80 \xf0\x9f\x98\x80", u"Caf\u00e9 \u0100 \U0001F600"},
        // Not valid UTF-8: each byte a character of the code page.
        {"a lone 1252 byte", "Caf\xe9", u"Caf\u00e9"},
        {"a sequence cut short at the end", "Caf\xc3", u"Caf\u00c3"},
        {"an overlong form", "\xc0\xaf", u"\u00c0\u00af"},
        {"an encoded surrogate", "\xed\xa0\x80", u"\u00ed\u00a0\u0080"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", u"\u00f4\u0090\u0080\u0080"},
        {"a continuation byte alone", "a\x80", u"a\u0080"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.text, decoded(row.bytes)) << row.what;
}

TEST(SettingsText, ValuesKeepDoubleQuotesWhenAsked) {
    std::u16string text = u"[Java Runtime Environment]\r\n"
                          u"  virtual machine parameters =  \"-Da=b c\" \"-Dd=e\"  \r\n"
                          u"Main Class='a.Main'\r\nMaximum Version=\"\"\r\n[Display]\r\nSplash Screen=\"x\"\r\n";
    struct { const char* section; const char* key; bool keepQuotes; std::u16string value; } rows[] = {
        {"Java Runtime Environment", "Virtual Machine Parameters", true, u"\"-Da=b c\" \"-Dd=e\""},
        {"Java Runtime Environment", "Virtual Machine Parameters", false, u"-Da=b c\" \"-Dd=e"},
        // Single quotes are taken off whatever is asked, as the reader does.
        {"Java Runtime Environment", "Main Class", true, u"a.Main"},
        // "" alone gives no option.
        {"Java Runtime Environment", "Maximum Version", true, u""},
        {"Display", "Splash Screen", false, u"x"},
        {"Display", "Main Class", false, u""},
        {"Missing", "Main Class", false, u""},
    };
    for (const auto& row : rows) EXPECT_EQ(row.value, value(text, row.section, row.key, row.keepQuotes)) << row.key;
}
