// The splitter, under code page 932 and in UTF-16, and the trimmer.
//  - Tokens made of whole characters, joined into a line (quoted when they
//    hold a space or are empty, a quoted token optionally left unclosed at the
//    end), split back into exactly the same tokens.
//  - Arbitrary text, narrow or UTF-16, splits without failing, into tokens
//    found in the text in order.
//  - Trimming UTF-16 with an arbitrary class of space units removes exactly
//    the leading and trailing units of that class, and trimming again
//    changes nothing.
#include <string.h>

#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "arguments.h"
#include "fuzz.h"

namespace {

bool spaceIncludesAscii;
unsigned short spaceLow, spaceHigh;

bool isChosenSpace(unsigned short unit) {
    return (spaceIncludesAscii && unit < 0x80 && isAsciiSpace(static_cast<unsigned char>(unit))) ||
           (unit >= spaceLow && unit <= spaceHigh);
}

std::vector<std::string> split(const char* text) {
    StringList list;
    FUZZ_CHECK(splitArguments(text, list));
    std::vector<std::string> tokens;
    for (int i = 0; i < list.count(); ++i) {
        FUZZ_CHECK(strlen(list.at(i)) == static_cast<size_t>(list.lengthAt(i)));
        tokens.emplace_back(list.at(i), static_cast<size_t>(list.lengthAt(i)));
    }
    return tokens;
}

// One character: a single byte, or a lead byte with a non-zero trail byte.
std::string character(FuzzedDataProvider& input) {
    std::string c(1, static_cast<char>(input.ConsumeIntegralInRange<int>(1, 255)));
    if (isLeadByte(static_cast<unsigned char>(c[0]))) c += static_cast<char>(input.ConsumeIntegralInRange<int>(1, 255));
    return c;
}

void checkRoundTrip(FuzzedDataProvider& input) {
    std::vector<std::string> tokens;
    std::string line;
    bool previousQuoted = false;
    bool unclosed = false;
    int count = input.ConsumeIntegralInRange<int>(0, 8);
    for (int t = 0; t < count; ++t) {
        std::string token;
        bool hasSpace = false;
        int characters = input.ConsumeIntegralInRange<int>(0, 12);
        for (int i = 0; i < characters; ++i) {
            std::string c = character(input);
            if (c == "\"") continue;  // would end a quoted group
            hasSpace = hasSpace || c == " ";
            token += c;
        }
        bool quoted = hasSpace || token.empty() || input.ConsumeBool();
        // A plain token needs a space before it, unless a quoted group just closed.
        if (t > 0) line.append(static_cast<size_t>(input.ConsumeIntegralInRange<int>(previousQuoted ? 0 : 1, 3)), ' ');
        if (quoted) {
            line += '"' + token;
            unclosed = t == count - 1 && input.ConsumeBool();
            if (!unclosed) line += '"';
        } else {
            line += token;
        }
        tokens.push_back(token);
        previousQuoted = quoted;
    }
    // Spaces after the last token separate nothing, unless its group is still open.
    if (!line.empty() && !unclosed) line.append(static_cast<size_t>(input.ConsumeIntegralInRange<int>(0, 2)), ' ');
    FUZZ_CHECK(split(line.c_str()) == tokens);
}

void checkArbitraryText(const std::string& text) {
    std::vector<std::string> tokens = split(text.c_str());
    size_t cursor = 0;
    for (const std::string& token : tokens) {
        size_t at = text.find(token, cursor);
        FUZZ_CHECK(at != std::string::npos);
        cursor = at + token.size();
    }
}

void checkWideArbitraryText(const std::u16string& text) {
    const unsigned short* units = reinterpret_cast<const unsigned short*>(text.data());
    StringList list;
    FUZZ_CHECK(splitArguments(units, units + text.size(), list));
    size_t cursor = 0;
    for (int i = 0; i < list.count(); ++i) {
        FUZZ_CHECK(list.lengthAt(i) % 2 == 0);
        std::u16string token(reinterpret_cast<const char16_t*>(list.at(i)), static_cast<size_t>(list.lengthAt(i)) / 2);
        size_t at = text.find(token, cursor);
        FUZZ_CHECK(at != std::u16string::npos);
        cursor = at + token.size();
    }
}

void checkTrim(const std::u16string& original) {
    size_t first = 0;
    while (first < original.size() && isChosenSpace(original[first])) ++first;
    size_t last = original.size();  // one past the last unit kept
    while (last > first && isChosenSpace(original[last - 1])) --last;
    std::u16string expected = original.substr(first, last - first);

    const unsigned short* start = reinterpret_cast<const unsigned short*>(original.data());
    const unsigned short* end = start + original.size();
    trimWhitespace(start, end, isChosenSpace);
    FUZZ_CHECK(std::u16string(reinterpret_cast<const char16_t*>(start), static_cast<size_t>(end - start)) == expected);
    trimWhitespace(start, end, isChosenSpace);
    FUZZ_CHECK(std::u16string(reinterpret_cast<const char16_t*>(start), static_cast<size_t>(end - start)) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        checkRoundTrip(input);
        return 0;
    }
    spaceIncludesAscii = input.ConsumeBool();
    spaceLow = input.ConsumeIntegral<unsigned short>();
    spaceHigh = input.ConsumeIntegral<unsigned short>();
    std::string bytes = input.ConsumeRemainingBytesAsString();
    // UTF-16 text: the bytes in pairs, as a command line reaches the launcher.
    std::u16string units(bytes.size() / 2, u'\0');
    memcpy(&units[0], bytes.data(), units.size() * 2);
    checkWideArbitraryText(units);
    checkTrim(units);
    // The launcher's narrow text never holds a zero byte: it ends at the first one.
    bytes.resize(strlen(bytes.c_str()));
    checkArbitraryText(bytes);
    return 0;
}
