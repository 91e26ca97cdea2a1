// The C functions the VM double uses beyond those of the launcher's own
// (core/runtime_win32.cpp), over kernel32 alone: the double then maps no C
// runtime DLL, and a timed start of the launcher pays for nothing that a
// stand-in of the VM brought along.
#include <stddef.h>
#include <windows.h>

#define TANDEM_PLAIN __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" {

void* malloc(size_t size);

TANDEM_PLAIN void* calloc(size_t count, size_t size) {
    if (size && count > static_cast<size_t>(-1) / size) return 0;
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, count * size);
}

TANDEM_PLAIN int strncmp(const char* a, const char* b, size_t count) {
    for (; count; --count, ++a, ++b) {
        if (*a != *b) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
        if (!*a) return 0;
    }
    return 0;
}

int strcmp(const char* a, const char* b) { return strncmp(a, b, static_cast<size_t>(-1)); }

TANDEM_PLAIN char* strcpy(char* target, const char* source) {
    char* to = target;
    while ((*to++ = *source++) != 0) {
    }
    return target;
}

char* strcat(char* target, const char* source) {
    char* end = target;
    while (*end) ++end;
    strcpy(end, source);
    return target;
}

// No C runtime start-up: the double needs no initialisation of its own.
BOOL WINAPI doubleEntry(HINSTANCE, DWORD, void*) { return TRUE; }

}  // extern "C"
