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

bool appendUnits(String& out, const unsigned short* units, int count) {
    return out.append(reinterpret_cast<const char*>(units), count * 2);
}

// text in UTF-16, as units in the bytes of out.
bool widenText(const char* text, String& out) {
    int length = 0;
    while (text[length]) ++length;
    if (!out.reserve(2 * length)) return false;
    out.setLength(2 * ansiToUtf16(text, length, reinterpret_cast<unsigned short*>(out.data())));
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

bool expandVariables(const unsigned short* text, int count, const char* programFolder, String& out) {
    const unsigned short* end = text + count;
    const unsigned short* p = text;
    for (;;) {
        const unsigned short* open = p;
        while (open < end && *open != '%') ++open;
        const unsigned short* close = open < end ? open + 1 : end;
        while (close < end && *close != '%') ++close;
        if (close >= end) return appendUnits(out, p, static_cast<int>(end - p));
        if (!appendUnits(out, p, static_cast<int>(open - p))) return false;
        const unsigned short* name = open + 1;
        int length = static_cast<int>(close - name);
        // The name in the code page: a name that it cannot hold names no
        // variable, and stays as written.
        String narrowName, value, shown;
        bool known = false;
        bool named = utf16ToAnsiExactly(name, length, narrowName);
        if (!named && lastSystemError() != outsideCodePage) return false;
        if (named && isProgramFolderName(narrowName.text(), narrowName.length())) {
            if (!widenText(programFolder, value)) return false;
            known = true;
        } else if (named && length > 0) {
            known = environmentValue(narrowName.text(), value);
            if (known && utf16ToAnsi(reinterpret_cast<const unsigned short*>(value.text()), value.length() / 2,
                                     shown)) {
                traceVariable(narrowName.text(), narrowName.length(), shown.text());
            }
        }
        if (known) {
            if (!out.append(value.text(), value.length())) return false;
            p = close + 1;
        } else {
            if (!appendUnits(out, open, static_cast<int>(close - open))) return false;
            p = close;
        }
    }
}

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
