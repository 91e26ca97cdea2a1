#include "clock.h"

#include "win32.h"

int millisecondsSinceStart() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    GetSystemTimeAsFileTime(&kernel);
    // File times count 100 ns. In floating point, since the 32-bit programs
    // would otherwise take the 64-bit division from the compiler's library.
    double start = created.dwHighDateTime * 4294967296.0 + created.dwLowDateTime;
    double now = kernel.dwHighDateTime * 4294967296.0 + kernel.dwLowDateTime;
    return now > start ? static_cast<int>((now - start) / 10000) : 0;
}

void pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool appendLocalTime(String& out) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    // wsprintfA, from user32, would be the one import of the console
    // program beyond kernel32: the digits are written here.
    const WORD parts[] = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    const char separators[] = " -- ::";
    char* p = text;
    for (int i = 0; i < 6; ++i) {
        if (i) *p++ = separators[i];
        int digits = i ? 2 : 4;
        for (int d = digits - 1, value = parts[i]; d >= 0; --d, value /= 10) p[d] = static_cast<char>('0' + value % 10);
        p += digits;
    }
    return out.append(text, static_cast<int>(p - text));
}
