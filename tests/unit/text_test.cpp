// Owned strings and string lists. Built natively with the address sanitizer,
// so a bad move, overrun or leak in them fails these tests.
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "text.h"

using Entries = std::vector<std::string>;

TEST(String, AssignAppendTruncateClear) {
    String s;
    EXPECT_STREQ("", s.text());
    EXPECT_TRUE(s.empty());
    ASSERT_TRUE(s.assign("C:\\Apps"));
    ASSERT_TRUE(s.append('\\'));
    ASSERT_TRUE(s.append("Viewer.exe trailing", 10));
    EXPECT_STREQ("C:\\Apps\\Viewer.exe", s.text());
    EXPECT_EQ(18, s.length());
    EXPECT_TRUE(s.equals("C:\\Apps\\Viewer.exe"));
    EXPECT_FALSE(s.equals("c:\\apps\\viewer.exe"));
    s.truncate(7);
    EXPECT_STREQ("C:\\Apps", s.text());
    s.truncate(100);  // never lengthens
    EXPECT_EQ(7, s.length());
    ASSERT_TRUE(s.assign("x"));  // shorter assign replaces, not overlays
    EXPECT_STREQ("x", s.text());
    s.clear();
    EXPECT_STREQ("", s.text());
    EXPECT_EQ(0, s.length());
}

TEST(String, ManyAppendsKeepContents) {
    String s;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(s.append(c));
        expected += c;
    }
    EXPECT_EQ(expected, std::string(s.text(), s.length()));
    EXPECT_EQ(3000u, strlen(s.text()));
}

TEST(String, SwapExchangesContents) {
    String a, b;
    ASSERT_TRUE(a.assign("first"));
    a.swap(b);
    EXPECT_STREQ("", a.text());
    EXPECT_STREQ("first", b.text());
    EXPECT_EQ(5, b.length());
}

TEST(String, SizesPastIntRangeAreRefused) {
    String s;
    ASSERT_TRUE(s.assign("hello"));
    const char* before = s.text();
    // A length that wraps int must fail before any byte is read or any memory is asked for.
    EXPECT_FALSE(s.reserve(-1));
    EXPECT_FALSE(s.assign("x", -1));
    EXPECT_FALSE(s.append("x", -1));
    EXPECT_FALSE(s.append("x", INT_MAX));
    EXPECT_FALSE(s.append("x", INT_MAX - 4));
    EXPECT_STREQ("hello", s.text());
    EXPECT_EQ(5, s.length());
    EXPECT_EQ(before, s.text());
}

TEST(StringList, AppendFindRemoveClear) {
    StringList list;
    for (const char* text : {"alpha", "Beta", "", "beta", "alphabet"}) ASSERT_TRUE(list.append(text));
    ASSERT_TRUE(list.append("gamma ray", 5));
    EXPECT_EQ((Entries{"alpha", "Beta", "", "beta", "alphabet", "gamma"}), entries(list));

    // find: the first whole entry that matches exactly, case included.
    struct { const char* text; int index; } finds[] = {
        {"alpha", 0}, {"Beta", 1}, {"beta", 3}, {"", 2}, {"alph", -1}, {"ALPHA", -1}, {"alphabet", 4},
        {"gamma ray", -1}, {"gamma", 5},
    };
    for (const auto& row : finds) EXPECT_EQ(row.index, list.find(row.text)) << row.text;

    list.removeAt(1);  // later entries move up
    EXPECT_EQ((Entries{"alpha", "", "beta", "alphabet", "gamma"}), entries(list));
    EXPECT_EQ(2, list.find("beta"));
    list.removeAt(4);
    list.removeAt(0);
    EXPECT_EQ((Entries{"", "beta", "alphabet"}), entries(list));
    list.removeAt(3);  // out of range: nothing happens
    list.removeAt(-1);
    EXPECT_EQ(3, list.count());

    list.clear();
    EXPECT_EQ(0, list.count());
    EXPECT_EQ(-1, list.find(""));
    ASSERT_TRUE(list.append("again"));  // usable after clear
    EXPECT_EQ((Entries{"again"}), entries(list));
}

TEST(StringList, ManyAppendsKeepContents) {
    StringList list;
    Entries expected;
    for (int i = 0; i < 1000; ++i) {
        // Entries of growing length, so that each holds its own storage
        // when the list's array is moved.
        std::string text = std::to_string(i) + std::string(static_cast<size_t>(i % 40), 'x');
        ASSERT_TRUE(list.append(text.c_str()));
        expected.push_back(text);
    }
    EXPECT_EQ(expected, entries(list));
    EXPECT_EQ(999, list.find(expected[999].c_str()));
    for (int i = 0; i < 500; ++i) list.removeAt(0);
    EXPECT_EQ(Entries(expected.begin() + 500, expected.end()), entries(list));
}

TEST(Text, ScansStepOverDoubleByteCharacters) {
    // "\x95\x5C" is one double-byte character whose trail byte is '\\'.
    struct { const char* text; char c; int position; } rows[] = {
        {"C:\\a\\b", '\\', 4},
        {"C:\\\x95\x5C", '\\', 2},
        {"\x95\x5C", '\\', -1},
        {"\x95\x5C\\", '\\', 2},
        {"a.b.c", '.', 3},
        {"abc", '.', -1},
        {"", '.', -1},
    };
    for (const auto& row : rows) {
        const char* found = findLastChar(row.text, row.c);
        EXPECT_EQ(row.position, found ? static_cast<int>(found - row.text) : -1) << row.text;
    }
    // A lead byte at the very end is a character of its own, never a step past the zero.
    const char lone[] = "a\x95";
    EXPECT_EQ(lone + 2, nextChar(lone + 1));
    EXPECT_EQ(lone + 2, nextChar(lone + 2));
}

TEST(NextEntry, SplitsAListByCharacters) {
    // "\x95\x3B" is one double-byte character whose trail byte is ';'.
    struct {
        const char* list;
        std::vector<std::string> entries;
    } rows[] = {
        {"a.jar;b.jar", {"a.jar", "b.jar"}},
        {"a.jar;", {"a.jar", ""}},
        {";;", {"", "", ""}},
        {"", {""}},
        {"x\x95;y;z", {"x\x95;y", "z"}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> got;
        String entry;
        for (const char* cursor = row.list; cursor;) {
            ASSERT_TRUE(nextEntry(cursor, ';', entry));
            got.emplace_back(entry.text(), static_cast<size_t>(entry.length()));
        }
        EXPECT_EQ(row.entries, got) << row.list;
    }
}
