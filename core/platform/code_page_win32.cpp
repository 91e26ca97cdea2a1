#include "code_page.h"

#include "win32.h"

bool isLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

bool widen(const char* text, String& out) {
    int length = static_cast<int>(strlen(text));
    if (!out.reserve(length * 2 + 1)) return false;
    int count = ansiToUtf16(text, length, reinterpret_cast<unsigned short*>(out.data()));
    out.setLength(count * 2);
    out.data()[count * 2 + 1] = 0;
    return true;
}

bool narrowExactly(const WCHAR* wide, int count, String& out) {
    // A UTF-8 code page represents every character, and takes neither the
    // flag nor the check.
    BOOL lost = FALSE;
    bool utf8 = GetACP() == CP_UTF8;
    // At most three bytes a unit (in UTF-8), and a size that cannot wrap.
    if (count > 0x7FFFFFFF / 3) return false;
    int size = count * 3;
    if (!out.reserve(size)) return false;
    out.setLength(count > 0 ? WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, count, out.data(),
                                                  size, 0, utf8 ? 0 : &lost)
                            : 0);
    if (lost) SetLastError(outsideCodePage);
    return !lost;
}

int ansiToUtf16(const char* text, int length, unsigned short* out) {
    if (length <= 0) return 0;
    return MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<WCHAR*>(out), length);
}

int utf8ToUtf16(const char* text, int length, unsigned short* out) {
    if (length <= 0) return 0;
    return MultiByteToWideChar(CP_UTF8, 0, text, length, reinterpret_cast<WCHAR*>(out), length);
}

bool utf16ToAnsi(const unsigned short* units, int length, String& out) {
    // What the code page cannot show becomes its default character, never a
    // look-alike that would name another file or class.
    return narrowExactly(reinterpret_cast<const WCHAR*>(units), length, out) || GetLastError() == outsideCodePage;
}

bool utf16ToAnsiExactly(const unsigned short* units, int count, String& out) {
    SetLastError(ERROR_SUCCESS);
    String narrow;
    if (!narrowExactly(reinterpret_cast<const WCHAR*>(units), count, narrow)) return false;
    out.swap(narrow);
    return true;
}

bool utf8ToAnsi(const char* text, String& out) {
    int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, 0, 0);
    String wide, narrow;
    if (count <= 0 || !wide.reserve(count * 2)) return false;
    WCHAR* buffer = reinterpret_cast<WCHAR*>(wide.data());
    MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, count);
    if (!narrowExactly(buffer, count - 1, narrow)) return false;
    out.swap(narrow);
    return true;
}

namespace {

// The VM's messages take the C library's formats, which only a C runtime
// knows all of: the universal one where it is (every Windows since 10), else
// the system's own. Looked for when the VM first says something.
typedef int(__cdecl* UniversalFormat)(unsigned long long, char*, size_t, const char*, void*, va_list);
typedef int(__cdecl* SystemFormat)(char*, size_t, const char*, va_list);

FARPROC systemFunction(const char* library, const char* name) {
    HMODULE module = GetModuleHandleA(library);
    if (!module) module = LoadLibraryExA(library, 0, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? GetProcAddress(module, name) : 0;
}

}  // namespace

int formatCMessage(char* buffer, int size, const char* format, va_list arguments) {
    if (size <= 0) return 0;
    buffer[0] = 0;
    int length = -1;
    // Standard snprintf behaviour: the result always ends with a zero, and
    // the length that the whole message needs is returned.
    const unsigned long long standardBehaviour = 2;
    FARPROC universal = systemFunction("ucrtbase.dll", "__stdio_common_vsprintf");
    if (universal) {
        length = reinterpret_cast<UniversalFormat>(reinterpret_cast<void*>(universal))(
            standardBehaviour, buffer, static_cast<size_t>(size), format, 0, arguments);
    } else if (FARPROC system = systemFunction("msvcrt.dll", "_vsnprintf")) {
        // Without room for all, it returns -1 and leaves the end
        // unterminated.
        length = reinterpret_cast<SystemFormat>(reinterpret_cast<void*>(system))(buffer, static_cast<size_t>(size - 1),
                                                                                 format, arguments);
        buffer[size - 1] = 0;
    }
    return length < 0 ? size : length;
}
