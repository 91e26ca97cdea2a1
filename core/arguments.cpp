#include "arguments.h"

#include <string.h>

bool isAsciiSpace(unsigned char byte) { return byte == ' ' || (byte >= 9 && byte <= 13); }

void trimWhitespace(String& text, ByteTest isSpace) {
    if (text.empty()) return;
    char* start = text.data();
    const char* p = start;
    while (*p && isSpace(static_cast<unsigned char>(*p))) p = nextChar(p);
    int skipped = static_cast<int>(p - start);
    if (skipped > 0) {
        memmove(start, p, static_cast<size_t>(text.length() - skipped) + 1);
        text.setLength(text.length() - skipped);
    }
    const char* runStart = 0;
    for (p = start; *p; p = nextChar(p)) {
        if (isSpace(static_cast<unsigned char>(*p))) {
            if (!runStart) runStart = p;
        } else {
            runStart = 0;
        }
    }
    if (runStart) text.truncate(static_cast<int>(runStart - start));
}

namespace {

// The next occurrence of c at or after p, by characters, or null.
const char* findChar(const char* p, char c) {
    for (; *p; p = nextChar(p)) {
        if (*p == c) return p;
    }
    return 0;
}

}  // namespace

bool splitArguments(const char* text, StringList& list) {
    const char* p = text;
    if (*p == 0) return true;
    for (;;) {
        if (*p == '"') {
            ++p;
            const char* close = findChar(p, '"');
            if (!close) return list.append(p);
            if (!list.append(p, static_cast<int>(close - p))) return false;
            p = close + 1;
        } else {
            const char* space = findChar(p, ' ');
            if (!space) return list.append(p);
            if (!list.append(p, static_cast<int>(space - p))) return false;
            p = space;
        }
        while (*p == ' ') ++p;
        if (*p == 0) return true;
    }
}
