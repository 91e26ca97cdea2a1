#include "arguments.h"

#include <string.h>

bool isAsciiSpace(unsigned char byte) { return byte == ' ' || (byte >= 9 && byte <= 13); }

void trimWhitespace(const unsigned short*& start, const unsigned short*& end, bool (*isSpace)(unsigned short unit)) {
    while (start < end && isSpace(*start)) ++start;
    while (end > start && isSpace(end[-1])) --end;
}

namespace {

// The next character: of the code page in narrow text, so that a trail byte
// is never taken for a quote or a space; the next unit in UTF-16.
const char* step(const char* p) { return nextChar(p); }
const unsigned short* step(const unsigned short* p) { return p + 1; }

// The next c at or after p and before end, or null.
template <typename Unit>
const Unit* findUnit(const Unit* p, const Unit* end, char c) {
    for (; p < end; p = step(p)) {
        if (*p == static_cast<Unit>(c)) return p;
    }
    return 0;
}

template <typename Unit>
bool appendToken(StringList& list, const Unit* start, const Unit* end) {
    return list.append(reinterpret_cast<const char*>(start), static_cast<int>((end - start) * sizeof(Unit)));
}

template <typename Unit>
bool split(const Unit* p, const Unit* end, StringList& list) {
    if (p == end) return true;
    for (;;) {
        if (*p == '"') {
            ++p;
            const Unit* close = findUnit(p, end, '"');
            if (!close) return appendToken(list, p, end);
            if (!appendToken(list, p, close)) return false;
            p = close + 1;
        } else {
            const Unit* space = findUnit(p, end, ' ');
            if (!space) return appendToken(list, p, end);
            if (!appendToken(list, p, space)) return false;
            p = space;
        }
        while (p < end && *p == ' ') ++p;
        if (p == end) return true;
    }
}

}  // namespace

bool splitArguments(const char* text, StringList& list) { return split(text, text + strlen(text), list); }

bool splitArguments(const unsigned short* text, const unsigned short* end, StringList& list) {
    return split(text, end, list);
}
