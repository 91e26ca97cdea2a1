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

}  // namespace

bool startInBackground(const StringList& arguments, const ProcessLock& lock) {
    String line;
    for (int i = 0; i < arguments.count(); ++i) {
        if ((i > 0 && !line.append(' ')) || !appendQuoted(line, arguments.at(i))) return false;
    }
    // No handle is inherited: not the error log, which the program must not
    // write to or keep open, nor anything else of this process. Its standard
    // handles are none at all, and it has no console, so no window.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(arguments.at(0), line.data(), 0, 0, FALSE,
                        CREATE_SUSPENDED | DETACHED_PROCESS | IDLE_PRIORITY_CLASS, 0, 0, &startup, &process)) {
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
