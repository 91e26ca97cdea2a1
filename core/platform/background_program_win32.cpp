#include "background_program.h"

#include "win32.h"

namespace {

// Appends argument quoted as the C runtime's command line parser, and the
// java program's, read it back: backslashes count only before a quote.
bool appendQuoted(String& line, const char* argument) {
    bool whole = line.append('"');
    int backslashes = 0;
    for (const char* p = argument; whole; p = nextChar(p)) {
        if (*p == '\\') {
            ++backslashes;
        } else {
            // Before a quote of the text, or the closing one, each backslash
            // is doubled, and a quote of the text is escaped.
            if (*p == '"' || !*p) {
                while (whole && backslashes-- > 0) whole = line.append('\\');
                if (*p) whole = whole && line.append('\\');
            }
            backslashes = 0;
        }
        if (!*p) break;
        whole = whole && line.append(p, static_cast<int>(nextChar(p) - p));
    }
    return whole && line.append('"');
}

// True when the entry "NAME=value" of an environment block is of one of
// the variables named (ASCII, in any case).
bool isNamed(const WCHAR* entry, const char* const* names) {
    for (; *names; ++names) {
        const char* name = *names;
        const WCHAR* p = entry;
        while (*name && (*p == static_cast<WCHAR>(*name) || (*p >= 'a' && *p <= 'z' && *p - 32 == *name))) ++p, ++name;
        if (!*name && *p == '=') return true;
    }
    return false;
}

// This process's environment, less the variables named, as a block of
// UTF-16 entries in the bytes of out.
bool environmentWithout(const char* const* names, String& out) {
    WCHAR* block = GetEnvironmentStringsW();
    if (!block) return false;
    bool whole = true;
    for (const WCHAR* entry = block; whole && *entry;) {
        const WCHAR* end = entry;
        while (*end) ++end;
        ++end;
        if (!isNamed(entry, names)) {
            whole = out.append(reinterpret_cast<const char*>(entry), static_cast<int>((end - entry) * sizeof(WCHAR)));
        }
        entry = end;
    }
    // The block ends with an empty entry.
    whole = whole && out.append("\0\0\0", 4);
    FreeEnvironmentStringsW(block);
    return whole;
}

}  // namespace

bool startInBackground(const StringList& arguments, const char* folder, const char* const* leftOut,
                       const ProcessLock& lock) {
    String line, environment;
    for (int i = 0; i < arguments.count(); ++i) {
        if ((i > 0 && !line.append(' ')) || !appendQuoted(line, arguments.at(i))) return false;
    }
    if (!environmentWithout(leftOut, environment)) return false;
    // No handle is inherited: not the error log, which the program must not
    // write to or keep open, nor anything else of this process. Its standard
    // handles are none at all, and it has no console, so no window.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(arguments.at(0), line.data(), 0, 0, FALSE,
                        CREATE_SUSPENDED | DETACHED_PROCESS | IDLE_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), folder, &startup, &process)) {
        return false;
    }
    // The lock goes to the program before it runs: it then holds it for as
    // long as it runs, whether or not this process has ended.
    HANDLE copy;
    bool holds = DuplicateHandle(GetCurrentProcess(), lock.handle(), process.hProcess, &copy, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS) != 0;
    if (holds) {
        ResumeThread(process.hThread);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return holds;
}
