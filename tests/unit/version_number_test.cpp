// Java version numbers: parsing, order, text, and the phrase for the
// accepted range.
#include <string>

#include "fake_platform.h"
#include "version_number.h"

namespace {

const int M = versionFillMaximum;

std::string show(const VersionNumber& v) {
    return std::to_string(v.components[0]) + "." + std::to_string(v.components[1]) + "." +
           std::to_string(v.components[2]) + "." + std::to_string(v.components[3]);
}

VersionNumber parsed(const char* text, int fill) {
    VersionNumber v;
    v.parse(text, fill);
    return v;
}

}  // namespace

TEST(VersionNumber, Parse) {
    struct { const char* text; int fill; bool result; VersionNumber expected; } rows[] = {
        {"1.6", 0, true, {1, 6, 0, 0}},
        {"1.6", M, true, {1, 6, M, M}},
        {"1.2.3", M, true, {1, 2, 3, M}},
        {"1.6.0_10", 0, true, {1, 6, 0, 10}},
        {"1.6.0_10-b33", 0, true, {1, 6, 0, 10}},
        {"1.6.0_10-b33", M, true, {1, 6, 0, 10}},
        {"jre 5", 0, true, {5, 0, 0, 0}},
        {"jre 5", M, true, {5, M, M, M}},
        {"1.2.3.4.5", 0, true, {1, 2, 3, 4}},
        {"007.1", 0, true, {7, 1, 0, 0}},
        {"1..6.", M, true, {1, 6, M, M}},
        {"4294967295", 0, true, {-1, 0, 0, 0}},
        {"4294967295", M, true, {-1, M, M, M}},
        {"4294967297", 0, true, {1, 0, 0, 0}},
        {"abc", 0, false, {0, 0, 0, 0}},
        {"abc", M, false, {0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        VersionNumber v(9, 9, 9, 9);
        EXPECT_EQ(row.result, v.parse(row.text, row.fill)) << row.text;
        EXPECT_EQ(show(row.expected), show(v)) << row.text << " fill " << row.fill;
    }
    VersionNumber v(1, 2, 3, 4);
    EXPECT_FALSE(v.parse("", M));
    EXPECT_EQ("1.2.3.4", show(v)) << "an empty text leaves the version as it was";
}

TEST(VersionNumber, CompareAndUnspecified) {
    struct { VersionNumber a, b; int order; } rows[] = {
        {{1, 6, 0, 10}, {1, 6, 0, 9}, 1},
        {{1, 6, 0, 9}, {1, 6, 0, 10}, -1},
        {{1, 6, 0, 0}, {1, 6, 0, 0}, 0},
        {{2, 0, 0, 0}, {1, 9, 9, 9}, 1},
        // Components compare as signed numbers: 4294967295 reads as -1.
        {parsed("1.4294967295", 0), {1, 0, 0, 0}, -1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.order, row.a.compare(row.b)) << show(row.a) << " vs " << show(row.b);
        EXPECT_EQ(-row.order, row.b.compare(row.a)) << show(row.b) << " vs " << show(row.a);
        EXPECT_EQ(row.order == 0, row.a.equals(row.b));
    }

    struct { VersionNumber v; bool unspecified; } kinds[] = {
        {{0, 0, 0, 0}, true}, {{M, M, M, M}, true}, {{0, M, 0, 0}, false},
        {{0, M, M, M}, false}, {{0, 0, 0, 1}, false}, {{M, M, M, 0}, false},
    };
    for (const auto& row : kinds) EXPECT_EQ(row.unspecified, row.v.isUnspecified()) << show(row.v);
}

TEST(VersionNumber, ToText) {
    struct { VersionNumber v; const char* text; } rows[] = {
        {{1, 6, M, M}, "1.6"},
        {{1, 5, 0, 0}, "1.5"},
        {{1, 0, 0, 0}, "1"},
        {{1, 5, 0, 10}, "1.5.0.10"},
        {{0, 0, 0, 5}, "0.0.0.5"},
        {{1, M, 2, 0}, "1.65535.2"},
        {{M, 0, 0, 0}, "0.0.0.0"},
        {{0, M, M, M}, "0.0.0.0"},
        {{0, 0, 0, 0}, "0.0.0.0"},
        {{-1, 0, 0, 0}, "-1"},
        {{2147483647, -2147483647 - 1, 1, 0}, "2147483647.-2147483648.1"},
    };
    for (const auto& row : rows) {
        String out;
        ASSERT_TRUE(out.assign("previous"));
        ASSERT_TRUE(row.v.toText(out));
        EXPECT_STREQ(row.text, out.text()) << show(row.v);
    }
}

TEST(VersionNumber, RequirementText) {
    // Bounds as the settings give them: the minimum parsed with fill 0, the
    // maximum with fill 65535, "any" as all 0 and all 65535.
    struct { VersionNumber minimum, maximum; const char* text; } rows[] = {
        {{0, 0, 0, 0}, {M, M, M, M}, "latest version"},
        {{0, 0, 0, 0}, parsed("1.6", M), "maximum 1.6"},
        {parsed("1.5.0_10", 0), {M, M, M, M}, "minimum 1.5.0.10"},
        {parsed("1.4.2", 0), parsed("1.6", M), "between 1.4.2 and 1.6"},
        {parsed("1.6.0_20", 0), parsed("1.6.0_20", M), "version 1.6.0.20 is required"},
        {parsed("1.6", 0), parsed("1.6", M), "between 1.6 and 1.6"},
        {{M, M, M, M}, parsed("1.6", M), "maximum 1.6"},
        {parsed("1.5", 0), {0, 0, 0, 0}, "minimum 1.5"},
        {{M, M, M, M}, {0, 0, 0, 0}, "latest version"},
    };
    for (const auto& row : rows) {
        String out;
        ASSERT_TRUE(requirementText(row.minimum, row.maximum, out));
        EXPECT_STREQ(row.text, out.text()) << show(row.minimum) << " .. " << show(row.maximum);
    }
}

TEST(VersionNumber, ParseCurrent) {
    // Today's numbering: a leading 1 with a second component is dropped, and
    // the freed last component takes the fill.
    struct { const char* text; int fill; VersionNumber expected; } rows[] = {
        {"1.8", 0, {8, 0, 0, 0}},
        {"1.8", M, {8, M, M, M}},
        {"1.8.0_392", 0, {8, 0, 392, 0}},
        {"1.8.0_392", M, {8, 0, 392, M}},
        {"1.8.0_392-b08", 0, {8, 0, 392, 0}},
        {"8.0.392.8", 0, {8, 0, 392, 8}},
        {"17.0.2", M, {17, 0, 2, M}},
        {"11", M, {11, M, M, M}},
        {"zulu-17", 0, {17, 0, 0, 0}},
        // A lone 1 has no second component: it stays 1.
        {"1", M, {1, M, M, M}},
        {"jdk-1", 0, {1, 0, 0, 0}},
        {"abc", 0, {0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        VersionNumber v;
        v.parseCurrent(row.text, row.fill);
        EXPECT_EQ(show(row.expected), show(v)) << row.text << " fill " << row.fill;
    }
    VersionNumber unchanged(1, 2, 3, 4);
    EXPECT_FALSE(unchanged.parseCurrent("", 0));
    EXPECT_EQ("1.2.3.4", show(unchanged));
}

TEST(VersionNumber, ReleaseFile) {
    struct { const char* text; bool found; VersionNumber expected; } rows[] = {
        {"JAVA_VERSION=\"17.0.2\"\n", true, {17, 0, 2, 0}},
        {"IMPLEMENTOR=\"Eclipse Adoptium\"\r\nJAVA_VERSION=\"1.8.0_392\"\r\nOS_NAME=\"Windows\"", true, {8, 0, 392, 0}},
        // Only that key, whole, at the start of a line; the value ends with its line.
        {"JAVA_VERSION_DATE=\"2024-01-16\"\nJAVA_VERSION=\"21.0.2\"\n", true, {21, 0, 2, 0}},
        {" JAVA_VERSION=\"17\"\nJAVA_RUNTIME_VERSION=\"17.0.2+8\"", false, {9, 9, 9, 9}},
        {"JAVA_VERSION=\"17\"\n3.4.5", true, {17, 0, 0, 0}},
        {"JAVA_VERSION=\nJAVA_VERSION=\"11\"", false, {9, 9, 9, 9}},
        {"JAVA_VERSION=\"abc\"", false, {9, 9, 9, 9}},
        {"", false, {9, 9, 9, 9}},
        {"\r\r\n\n", false, {9, 9, 9, 9}},
    };
    for (const auto& row : rows) {
        VersionNumber v(9, 9, 9, 9);
        EXPECT_EQ(row.found, releaseVersion(row.text, v)) << row.text;
        EXPECT_EQ(show(row.expected), show(v)) << row.text;
    }
}
