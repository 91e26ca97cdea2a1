// Version numbers: parse, compare, toText and the requirement phrase.
//  - parse: each maximal run of ASCII digits is one component (modulo 2^32),
//    components left out take the fill, a text without digits gives 0.0.0.0
//    and an empty text changes nothing.
//  - compare is a total order: antisymmetric, transitive on any three
//    versions, and 0 exactly when all four components are equal.
//  - toText writes at most four components of digits, '-' and '.', and reads
//    back as the same version: negative components come back as their
//    magnitude ('-' separates), and the trailing ones it leaves out (each 0 or
//    65535) come back as the fill of the new parse.
//  - requirementText is one of the five documented phrases.
//  - parseCurrent is parse, then, when the first component is 1 and the
//    text gave a second one, the leading 1 dropped and the last component
//    the fill; an empty text changes nothing.
#include <string.h>

#include <algorithm>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz.h"
#include "version_number.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isFill(int component) { return component == 0 || component == versionFillMaximum; }

int fillFrom(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: return 0;
    case 1: return versionFillMaximum;
    default: return input.ConsumeIntegral<int>();
    }
}

bool sameComponents(const VersionNumber& a, const VersionNumber& b) {
    return memcmp(a.components, b.components, sizeof a.components) == 0;
}

void checkParse(const std::string& text, int fill, const VersionNumber& before, const VersionNumber& after,
                bool result) {
    std::vector<uint32_t> runs;
    for (size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) { ++i; continue; }
        uint64_t value = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) value = (value * 10 + static_cast<uint64_t>(text[i] - '0')) & 0xFFFFFFFFu;
        runs.push_back(static_cast<uint32_t>(value));
    }
    FUZZ_CHECK(result == !runs.empty());
    if (text.empty()) {
        FUZZ_CHECK(sameComponents(before, after));
        return;
    }
    for (size_t i = 0; i < 4; ++i) {
        int expected = runs.empty() ? 0 : i < runs.size() ? static_cast<int>(runs[i]) : fill;
        FUZZ_CHECK(after.components[i] == expected);
    }
}

void checkParseCurrent(const char* text, int fill, const VersionNumber& before, const VersionNumber& parsed) {
    VersionNumber current = before;
    bool result = current.parseCurrent(text, fill);
    FUZZ_CHECK(result == !parsed.isAllZero() || result == (strpbrk(text, "0123456789") != 0));
    int runs = 0;
    for (const char* p = text; *p;) {
        if (!isDigit(*p)) { ++p; continue; }
        ++runs;
        while (isDigit(*p)) ++p;
    }
    VersionNumber expected = parsed;
    if (runs >= 2 && parsed.components[0] == 1) {
        for (int i = 0; i < 3; ++i) expected.components[i] = parsed.components[i + 1];
        expected.components[3] = fill;
    }
    FUZZ_CHECK(sameComponents(current, expected));
}

VersionNumber versionFrom(FuzzedDataProvider& input) {
    VersionNumber version;
    if (input.ConsumeBool()) {
        for (int& c : version.components) c = input.ConsumeIntegral<int>();
        return version;
    }
    for (int& c : version.components) c = input.ConsumeIntegral<int>();
    VersionNumber before = version;
    int fill = fillFrom(input);
    std::string text = input.ConsumeRandomLengthString(64);
    bool result = version.parse(text.c_str(), fill);
    checkParse(text.c_str(), fill, before, version, result);
    checkParseCurrent(text.c_str(), fill, before, version);
    return version;
}

std::string textOf(const VersionNumber& version) {
    String text;
    FUZZ_CHECK(version.toText(text));
    return std::string(text.text(), static_cast<size_t>(text.length()));
}

void checkText(const VersionNumber& version, int fill) {
    std::string text = textOf(version);
    FUZZ_CHECK(!text.empty() && text.size() <= 4 * 11 + 3);
    FUZZ_CHECK(text.find_first_not_of("0123456789-.") == std::string::npos);
    FUZZ_CHECK(std::count(text.begin(), text.end(), '.') <= 3);
    int last = 3;
    while (last >= 0 && isFill(version.components[last])) --last;
    VersionNumber back;
    FUZZ_CHECK(back.parse(text.c_str(), fill));
    if (last < 0) {
        FUZZ_CHECK(text == "0.0.0.0" && back.isAllZero());
        return;
    }
    for (int i = 0; i < 4; ++i) {
        unsigned int c = static_cast<unsigned int>(version.components[i]);
        int magnitude = static_cast<int>(version.components[i] < 0 ? 0u - c : c);
        FUZZ_CHECK(back.components[i] == (i <= last ? magnitude : fill));
    }
}

void checkOrder(const VersionNumber& a, const VersionNumber& b, const VersionNumber& c) {
    const VersionNumber* v[] = {&a, &b, &c};
    for (const VersionNumber* x : v) {
        for (const VersionNumber* y : v) {
            int order = x->compare(*y);
            FUZZ_CHECK(order >= -1 && order <= 1);
            FUZZ_CHECK(order == -y->compare(*x));
            FUZZ_CHECK((order == 0) == sameComponents(*x, *y));
            FUZZ_CHECK(x->equals(*y) == (order == 0));
            for (const VersionNumber* z : v) {
                if (order <= 0 && y->compare(*z) <= 0) FUZZ_CHECK(x->compare(*z) <= 0);
            }
        }
    }
}

void checkRequirement(const VersionNumber& minimum, const VersionNumber& maximum) {
    String out;
    FUZZ_CHECK(requirementText(minimum, maximum, out));
    std::string phrase(out.text(), static_cast<size_t>(out.length()));
    std::string low = textOf(minimum), high = textOf(maximum);
    bool lowFree = minimum.isUnspecified(), highFree = maximum.isUnspecified();
    std::string expected = lowFree && highFree ? "latest version"
                           : lowFree           ? "maximum " + high
                           : highFree          ? "minimum " + low
                           : minimum.equals(maximum) ? "version " + low + " is required"
                                                     : "between " + low + " and " + high;
    FUZZ_CHECK(phrase == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    VersionNumber a = versionFrom(input);
    VersionNumber b = versionFrom(input);
    VersionNumber c = versionFrom(input);
    checkOrder(a, b, c);
    int fill = fillFrom(input);
    checkText(a, fill);
    checkText(b, fill);
    checkRequirement(a, b);
    return 0;
}
