#include "profile.h"

#include "platform.h"

namespace {

// True when the bytes are valid UTF-8 holding at least one byte above 0x7F.
bool isUtf8OutsideAscii(const unsigned char* p, const unsigned char* end) {
    bool outside = false;
    while (p < end) {
        unsigned lead = *p++;
        if (lead < 0x80) continue;
        outside = true;
        // The continuation bytes a lead byte takes, and the range of the
        // first of them, which excludes overlong forms, surrogates and
        // characters past U+10FFFF.
        int need = lead >= 0xC2 && lead <= 0xDF   ? 1
                   : lead >= 0xE0 && lead <= 0xEF ? 2
                   : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                  : 0;
        unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        if (!need || end - p < need) return false;
        for (; need > 0; --need, low = 0x80, high = 0xBF) {
            unsigned next = *p++;
            if (next < low || next > high) return false;
        }
    }
    return outside;
}

bool isBlank(unsigned unit) { return (unit >= 0x09 && unit <= 0x0D) || unit == 0x1A || unit == 0x20; }

// True when the units from p to end, up to a zero unit among them, are name,
// letters compared without regard to case.
bool isName(const unsigned short* p, const unsigned short* end, const char* name) {
    for (; p < end && *p; ++p, ++name) {
        unsigned a = *p, b = static_cast<unsigned char>(*name);
        if (a - 'A' < 26u) a += 'a' - 'A';
        if (b - 'A' < 26u) b += 'a' - 'A';
        if (a != b || !b) return false;
    }
    return !*name;
}

}  // namespace

const unsigned short* profileUnits(const String& text) {
    // An empty text holds no storage of its own, and its one byte is no unit.
    static const unsigned short none = 0;
    return text.empty() ? &none : reinterpret_cast<const unsigned short*>(text.text());
}

bool nextProfileLine(const unsigned short*& next, const unsigned short* end, ProfileValue& line) {
    while (next < end) {
        const unsigned short* start = next;
        while (next < end && *next != '\n' && *next != '\r') ++next;
        const unsigned short* stop = next;
        while (next < end && (*next == '\n' || *next == '\r')) ++next;
        while (start < stop && isBlank(*start)) ++start;
        while (stop > start && isBlank(stop[-1])) --stop;
        if (start < stop) {
            line.units = start;
            line.count = static_cast<int>(stop - start);
            return true;
        }
    }
    return false;
}

bool decodeSettingsText(const char* bytes, int length, String& out) {
    if (length < 0 || length > largestSettingsFile || !out.reserve(2 * length + 1)) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    unsigned short* units = reinterpret_cast<unsigned short*>(out.data());
    int count = 0;
    if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        // Decoded by the system, so that invalid bytes become what its
        // profile reader makes of them.
        count = utf8ToUtf16(bytes + 3, length - 3, units);
    } else if (length >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        int high = p[0] == 0xFE ? 0 : 1;
        for (p += 2; end - p >= 2; p += 2) units[count++] = static_cast<unsigned short>(p[high] << 8 | p[1 - high]);
    } else if (isUtf8OutsideAscii(p, end)) {
        count = utf8ToUtf16(bytes, length, units);
    } else {
        count = ansiToUtf16(bytes, length, units);
    }
    out.setLength(2 * count);
    return true;
}

ProfileValue findProfileValue(const unsigned short* text, int count, const char* section, const char* key,
                              bool keepQuotes) {
    ProfileValue value = {text, 0};
    const unsigned short* end = text + count;
    bool inSection = false;
    ProfileValue found;
    for (const unsigned short* next = text; nextProfileLine(next, end, found);) {
        const unsigned short* line = found.units;
        const unsigned short* stop = line + found.count;
        if (*line == '[') {
            const unsigned short* close = stop - 1;
            while (close > line && *close != ']') --close;
            if (close > line) {
                // Only the first section of the name is read.
                if (inSection) return value;
                const unsigned short* name = line + 1;
                while (name < close && isBlank(*name)) ++name;
                while (close > name && isBlank(close[-1])) --close;
                inSection = isName(name, close, section);
                continue;
            }
        }
        if (!inSection) continue;
        const unsigned short* equals = line;
        while (equals < stop && *equals != '=') ++equals;
        const unsigned short* nameEnd = equals;
        while (nameEnd > line && isBlank(nameEnd[-1])) --nameEnd;
        if (!isName(line, nameEnd, key)) continue;
        // The first key of the name wins, even one without a value.
        if (equals == stop) return value;
        const unsigned short* start = equals + 1;
        while (start < stop && isBlank(*start)) ++start;
        const unsigned short* last = start;
        while (last < stop && *last) ++last;
        // Kept quotes hold something: "" alone would give an empty option.
        if (last - start >= 2 && (*start == '"' || *start == '\'') && last[-1] == *start &&
            !(keepQuotes && *start == '"' && last - start > 2)) {
            ++start;
            --last;
        }
        value.units = start;
        value.count = static_cast<int>(last - start);
        return value;
    }
    return value;
}
