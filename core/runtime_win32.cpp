// The few C library functions the launcher uses, over kernel32 alone. The
// programs then import no C runtime DLL: one DLL fewer for the loader to map
// at every start, and nothing of a C runtime that the launcher does not need.
#include <stddef.h>
#include <windows.h>

// Written as plain loops: the compiler must not turn them back into calls to
// themselves.
#define TANDEM_PLAIN __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" {

void* malloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void* realloc(void* block, size_t size) {
    return block ? HeapReAlloc(GetProcessHeap(), 0, block, size) : malloc(size);
}

void free(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

TANDEM_PLAIN void* memmove(void* target, const void* source, size_t count) {
    char* to = static_cast<char*>(target);
    const char* from = static_cast<const char*>(source);
    if (to < from) {
        while (count--) *to++ = *from++;
    } else {
        while (count--) to[count] = from[count];
    }
    return target;
}

TANDEM_PLAIN void* memcpy(void* target, const void* source, size_t count) { return memmove(target, source, count); }

TANDEM_PLAIN void* memset(void* target, int value, size_t count) {
    char* to = static_cast<char*>(target);
    while (count--) *to++ = static_cast<char>(value);
    return target;
}

TANDEM_PLAIN size_t strlen(const char* text) {
    const char* end = text;
    while (*end) ++end;
    return static_cast<size_t>(end - text);
}

}  // extern "C"
