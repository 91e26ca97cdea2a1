// The settings file's reader, against a plain model of the profile reader:
// the file is made into a list of sections, each a list of keys, as the
// reader keeps it, and a value is looked up in that list. Properties:
//  - findProfileValue gives the model's value for every section and key;
//  - decodeSettingsText reads a UTF-16 file with a mark unit by unit; it reads
//    any other file without a UTF-8 mark as UTF-8 exactly when the bytes are
//    valid UTF-8 that holds a byte above 0x7F (the units then encode back to
//    the bytes), and else byte by byte in the code page (Latin-1 here).
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz.h"
#include "platform.h"
#include "profile.h"

namespace {

typedef std::u16string Text;

bool blank(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

Text trimmed(const Text& text) {
    size_t start = 0, end = text.size();
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// A name or value as the reader compares and copies it: up to a zero unit.
Text cut(const Text& text) { return text.substr(0, text.find(u'\0')); }

bool sameName(const Text& name, const char* ascii) {
    Text left = cut(name);
    if (left.size() != strlen(ascii)) return false;
    for (size_t i = 0; i < left.size(); ++i) {
        char16_t a = left[i], b = static_cast<unsigned char>(ascii[i]);
        if (a >= 'A' && a <= 'Z') a += 32;
        if (b >= 'A' && b <= 'Z') b += 32;
        if (a != b) return false;
    }
    return true;
}

struct Key {
    Text name;
    bool hasValue;
    Text value;
};

struct Section {
    Text name;
    std::vector<Key> keys;
};

std::vector<Section> parse(const Text& text) {
    std::vector<Section> sections(1);
    size_t p = 0;
    while (p < text.size()) {
        size_t end = text.find_first_of(u"\r\n", p);
        if (end == Text::npos) end = text.size();
        Text line = trimmed(text.substr(p, end - p));
        p = text.find_first_not_of(u"\r\n", end);
        if (p == Text::npos) p = text.size();
        if (line.empty()) continue;
        size_t close = line.rfind(u']');
        if (line[0] == u'[' && close != Text::npos && close > 0) {
            sections.push_back(Section{trimmed(line.substr(1, close - 1)), {}});
            continue;
        }
        size_t equals = line.find(u'=');
        if (equals == Text::npos) {
            sections.back().keys.push_back(Key{line, false, Text()});
        } else {
            sections.back().keys.push_back(
                Key{trimmed(line.substr(0, equals)), true, trimmed(line.substr(equals + 1))});
        }
    }
    return sections;
}

Text lookUp(const std::vector<Section>& sections, const char* section, const char* key, bool keepQuotes) {
    for (const Section& s : sections) {
        if (&s == &sections[0] || !sameName(s.name, section)) continue;
        for (const Key& k : s.keys) {
            if (!sameName(k.name, key)) continue;
            if (!k.hasValue) return Text();
            Text value = cut(k.value);
            if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0] &&
                !(keepQuotes && value[0] == u'"' && value.size() > 2)) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
        return Text();
    }
    return Text();
}

// The units as UTF-8 bytes (a lone surrogate as U+FFFD, which no valid
// input decodes to from fewer than three bytes).
std::string utf8(const Text& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Valid UTF-8 by the standard's table of well-formed byte sequences.
bool validUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (!n || i + n > bytes.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            unsigned char c = static_cast<unsigned char>(bytes[i + k]);
            unsigned char low = 0x80, high = 0xBF;
            if (k == 1 && b == 0xE0) low = 0xA0;
            if (k == 1 && b == 0xED) high = 0x9F;
            if (k == 1 && b == 0xF0) low = 0x90;
            if (k == 1 && b == 0xF4) high = 0x8F;
            if (c < low || c > high) return false;
        }
        i += n;
    }
    return true;
}

const char* const names[] = {"s", "k", "Main Class", "a b"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const char* section = names[input.ConsumeIntegralInRange<int>(0, 3)];
    const char* key = names[input.ConsumeIntegralInRange<int>(0, 3)];
    bool keepQuotes = input.ConsumeBool();
    bool wide = input.ConsumeBool();
    std::string bytes = input.ConsumeRemainingBytesAsString();

    String decoded;
    FUZZ_CHECK(decodeSettingsText(bytes.data(), static_cast<int>(bytes.size()), decoded));
    Text text(reinterpret_cast<const char16_t*>(profileUnits(decoded)), decoded.length() / 2);
    bool marked16 = bytes.size() >= 2 && ((bytes[0] == '\xff' && bytes[1] == '\xfe') ||
                                          (bytes[0] == '\xfe' && bytes[1] == '\xff'));
    bool marked8 = bytes.compare(0, 3, "\xef\xbb\xbf") == 0;
    if (marked16 && !marked8) {
        FUZZ_CHECK(text.size() == (bytes.size() - 2) / 2);
        for (size_t i = 0; i < text.size(); ++i) {
            unsigned char first = static_cast<unsigned char>(bytes[2 + 2 * i]);
            unsigned char second = static_cast<unsigned char>(bytes[3 + 2 * i]);
            FUZZ_CHECK(text[i] == (bytes[0] == '\xff' ? first | second << 8 : first << 8 | second));
        }
    } else if (!marked8) {
        bool high = false;
        for (char c : bytes) high |= static_cast<unsigned char>(c) > 0x7F;
        if (high && validUtf8(bytes)) {
            FUZZ_CHECK(utf8(text) == bytes);
        } else {
            FUZZ_CHECK(text.size() == bytes.size());
            for (size_t i = 0; i < text.size(); ++i) FUZZ_CHECK(text[i] == static_cast<unsigned char>(bytes[i]));
        }
    }

    // The parser, on the decoded text or on the bytes taken as units.
    if (wide) text.assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    ProfileValue value = findProfileValue(reinterpret_cast<const unsigned short*>(text.data()),
                                          static_cast<int>(text.size()), section, key, keepQuotes);
    FUZZ_CHECK(Text(reinterpret_cast<const char16_t*>(value.units), static_cast<size_t>(value.count)) ==
               lookUp(parse(text), section, key, keepQuotes));
    return 0;
}
