#include "profile.h"

#include "platform.h"

namespace {

// What decodeUtf8 gives for an invalid sequence: no character.
const unsigned invalidUtf8 = 0x110000;

// The character at p, or the longest invalid sequence there taken as one
// (code is then invalidUtf8). Returns the bytes taken, at least one.
int decodeUtf8(const unsigned char* p, const unsigned char* end, unsigned& code) {
    unsigned lead = p[0];
    int need;
    // The second byte's range excludes overlong forms, surrogates and
    // characters past U+10FFFF.
    unsigned low = 0x80, high = 0xBF;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        code = invalidUtf8;
        return 1;
    }
    code = lead & (0x3F >> need);
    for (int taken = 1; taken <= need; ++taken) {
        if (p + taken == end || p[taken] < low || p[taken] > high) {
            code = invalidUtf8;
            return taken;
        }
        code = code << 6 | (p[taken] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return need + 1;
}

// True when the bytes are valid UTF-8 holding at least one byte above 0x7F.
bool isUtf8OutsideAscii(const unsigned char* p, const unsigned char* end) {
    bool outside = false;
    while (p < end) {
        unsigned code;
        int taken = decodeUtf8(p, end, code);
        if (code == invalidUtf8) return false;
        outside |= taken > 1;
        p += taken;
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
    bool utf8 = length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    if (utf8) {
        p += 3;
    } else if (length >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        int high = p[0] == 0xFE ? 0 : 1;
        for (p += 2; end - p >= 2; p += 2) units[count++] = static_cast<unsigned short>(p[high] << 8 | p[1 - high]);
        p = end;
    } else if (isUtf8OutsideAscii(p, end)) {
        utf8 = true;
    } else {
        count = ansiToUtf16(bytes, length, units);
        p = end;
    }
    while (utf8 && p < end) {
        unsigned code;
        p += decodeUtf8(p, end, code);
        if (code == invalidUtf8) code = 0xFFFD;
        if (code >= 0x10000) {
            units[count++] = static_cast<unsigned short>(0xD7C0 + (code >> 10));
            code = 0xDC00 | (code & 0x3FF);
        }
        units[count++] = static_cast<unsigned short>(code);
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
                inSection = isName(line + 1, close, section);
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
        if (last - start >= 2 && (*start == '"' || *start == '\'') && last[-1] == *start &&
            !(keepQuotes && *start == '"')) {
            ++start;
            --last;
        }
        value.units = start;
        value.count = static_cast<int>(last - start);
        return value;
    }
    return value;
}
