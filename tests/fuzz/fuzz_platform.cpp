// The platform functions the fuzzed core sources call, answered natively.
#include "fuzz.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform.h"

const char* fuzzModulePath = "";
int fuzzMessages = 0;

void fuzzFailed(const char* condition, const char* file, int line) {
    fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    abort();
}

std::vector<size_t> characterStarts(const char* text) {
    std::vector<size_t> starts;
    const char* p = text;
    for (; *p; p = nextChar(p)) starts.push_back(static_cast<size_t>(p - text));
    starts.push_back(static_cast<size_t>(p - text));
    return starts;
}

// Code page 932 (Shift-JIS): its trail bytes include '\\' (0x5C), so a scan
// that steps by bytes rather than characters shows.
bool isLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool getModulePath(String& out, WindowHandle) { return out.assign(fuzzModulePath); }

bool readProfileString(const char*, const char*, const char*, String& out) { return out.assign(""); }

void showError(WindowHandle, const char*) { ++fuzzMessages; }
