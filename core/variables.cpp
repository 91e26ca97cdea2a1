#include "variables.h"

#include "platform.h"
#include "trace.h"

namespace {

bool isProgramFolderName(const char* name, int length) {
    static const char programFolderName[] = "EXEDIR";
    if (length != static_cast<int>(sizeof programFolderName) - 1) return false;
    // Like the environment's names, without regard to case.
    for (int i = 0; i < length; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != programFolderName[i]) return false;
    }
    return true;
}

// The next '%' at or after p, by characters, or null.
const char* nextPercent(const char* p) {
    for (; *p; p = nextChar(p)) {
        if (*p == '%') return p;
    }
    return 0;
}

}  // namespace

bool expandVariables(const char* text, const char* programFolder, String& out) {
    const char* p = text;
    for (;;) {
        const char* open = nextPercent(p);
        const char* close = open ? nextPercent(open + 1) : 0;
        if (!close) return out.append(p);
        if (!out.append(p, static_cast<int>(open - p))) return false;
        const char* name = open + 1;
        int length = static_cast<int>(close - name);
        // The name, then (when it is set) the variable's value.
        String value;
        bool known = false;
        if (isProgramFolderName(name, length)) {
            if (!value.assign(programFolder)) return false;
            known = true;
        } else if (length > 0) {
            if (!value.assign(name, length)) return false;
            known = environmentVariable(value.text(), value);
            if (!known && lastSystemError() == outsideCodePage) return false;
            if (known) traceVariable(name, length, value.text());
        }
        if (known) {
            if (!out.append(value.text(), value.length())) return false;
            p = close + 1;
        } else {
            // Not a variable: keep "%name" and let the closing '%' open the
            // next one, so that "50% of %EXEDIR%" still finds %EXEDIR%.
            if (!out.append(open, static_cast<int>(close - open))) return false;
            p = close;
        }
    }
}
