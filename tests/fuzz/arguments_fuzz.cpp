// The splitter and the trimmer, under code page 932.
//  - Tokens made of whole characters, joined into a line (quoted when they
//    hold a space or are empty, a quoted token optionally left unclosed at the
//    end), split back into exactly the same tokens.
//  - Arbitrary text splits without failing, into tokens found in the text in
//    order.
//  - Trimming with an arbitrary class of space bytes removes exactly the
//    leading and trailing characters of that class, on character boundaries,
//    and trimming again changes nothing.
#include <string.h>

#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "arguments.h"
#include "fuzz.h"

namespace {

bool spaceIncludesAscii;
unsigned char spaceLow, spaceHigh;

bool isChosenSpace(unsigned char byte) {
    return (spaceIncludesAscii && isAsciiSpace(byte)) || (byte >= spaceLow && byte <= spaceHigh);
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

void checkTrim(const std::string& original) {
    std::vector<size_t> starts = characterStarts(original.c_str());
    size_t characters = starts.size() - 1;
    size_t first = 0;
    while (first < characters && isChosenSpace(static_cast<unsigned char>(original[starts[first]]))) ++first;
    size_t last = characters;  // one past the last character kept
    while (last > first && isChosenSpace(static_cast<unsigned char>(original[starts[last - 1]]))) --last;
    std::string expected = original.substr(starts[first], starts[last] - starts[first]);

    String text;
    FUZZ_CHECK(text.assign(original.c_str()));
    trimWhitespace(text, isChosenSpace);
    FUZZ_CHECK(std::string(text.text(), static_cast<size_t>(text.length())) == expected);
    FUZZ_CHECK(strlen(text.text()) == static_cast<size_t>(text.length()));
    trimWhitespace(text, isChosenSpace);
    FUZZ_CHECK(std::string(text.text()) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        checkRoundTrip(input);
        return 0;
    }
    spaceIncludesAscii = input.ConsumeBool();
    spaceLow = input.ConsumeIntegral<unsigned char>();
    spaceHigh = input.ConsumeIntegral<unsigned char>();
    // The launcher's text never holds a zero byte: it ends at the first one.
    std::string text = input.ConsumeRemainingBytesAsString();
    text.resize(strlen(text.c_str()));
    checkArbitraryText(text);
    checkTrim(text);
    return 0;
}
