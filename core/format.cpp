#include "format.h"

namespace {

// Appends as much of piece as the limit allows; false once the limit is hit.
bool appendLimited(String& out, const char* piece, int length) {
    int room = formatLimit - out.length();
    if (length > room) {
        out.append(piece, room);
        return false;
    }
    return out.append(piece, length);
}

int decimal(char* buffer, int number) {
    // Work in unsigned arithmetic so that the most negative number has a text too.
    unsigned int magnitude = number < 0 ? 0u - static_cast<unsigned int>(number) : static_cast<unsigned int>(number);
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (number < 0) buffer[length++] = '-';
    while (count > 0) buffer[length++] = digits[--count];
    return length;
}

int textLength(const char* text) {
    int length = 0;
    while (text[length]) ++length;
    return length;
}

}  // namespace

bool formatMessage(String& out, const char* format, const char* text, int number) {
    out.clear();
    if (!out.reserve(0)) return false;
    const char* p = format;
    while (*p) {
        const char* run = p;
        while (*p && *p != '%') ++p;
        if (!appendLimited(out, run, static_cast<int>(p - run))) return true;
        if (!*p) break;
        char directive = p[1];
        if (directive == 's') {
            if (!appendLimited(out, text, textLength(text))) return true;
            p += 2;
        } else if (directive == 'd') {
            char digits[12];
            if (!appendLimited(out, digits, decimal(digits, number))) return true;
            p += 2;
        } else if (directive == '%') {
            if (!appendLimited(out, "%", 1)) return true;
            p += 2;
        } else {
            if (!appendLimited(out, "%", 1)) return true;
            ++p;
        }
    }
    return true;
}
