// The platform functions that no unit test or fuzz target looks into: no
// output files, no clock, the C library's formatter, and text conversions
// that keep ASCII. Shared by the unit tests' and the fuzz targets' platforms.
#include <stdio.h>

#include "platform.h"
#include "program.h"

bool utf16ToAnsi(const unsigned short* units, int length, String& out) {
    String text;
    for (int i = 0; i < length; ++i) {
        if (!text.append(units[i] < 0x80 ? static_cast<char>(units[i]) : '?')) return false;
    }
    out.swap(text);
    return true;
}

bool utf8ToAnsi(const char* text, String& out) { return out.assign(text); }

// Valid UTF-8 decoded; each byte of an invalid sequence becomes U+FFFD.
int utf8ToUtf16(const char* text, int length, unsigned short* out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int count = 0;
    for (int i = 0; i < length;) {
        unsigned lead = p[i];
        int need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        unsigned code = need ? lead & (0x3F >> need) : lead;
        int taken = 1;
        while (taken <= need && i + taken < length && (p[i + taken] & 0xC0) == 0x80) {
            code = code << 6 | (p[i + taken++] & 0x3F);
        }
        if ((lead >= 0x80 && !need) || taken <= need || lead > 0xF4 || code > 0x10FFFF) {
            out[count++] = 0xFFFD;
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out[count++] = static_cast<unsigned short>(0xD7C0 + (code >> 10));
            code = 0xDC00 | (code & 0x3FF);
        }
        out[count++] = static_cast<unsigned short>(code);
        i += taken;
    }
    return count;
}

int formatCMessage(char* buffer, int size, const char* format, va_list arguments) {
    int length = size > 0 ? vsnprintf(buffer, static_cast<size_t>(size), format, arguments) : 0;
    return length < 0 ? size : length;
}

int millisecondsSinceStart() { return 0; }
void pause(int) {}

bool AppendFile::open(const char*, bool) { return false; }
bool AppendFile::write(const char*, int) const { return false; }
long long AppendFile::size() const { return -1; }
void AppendFile::becomeStandardOutput() {}
void AppendFile::close(long long, long long) {}

int processId() { return 1; }
bool appendLocalTime(String& out) { return out.append("2026-01-02 03:04:05"); }
bool temporaryFolder(String&) { return false; }
bool writtenSinceStart(const char*) { return false; }

bool vmOutputReachesUser() { return true; }

// No thread: the work runs on the calling one.
bool runOnNewThread(ThreadWork work, void* context, size_t) {
    work(context);
    return true;
}
