#include "trace.h"

#include <string.h>

#include "format.h"
#include "platform.h"
#include "text.h"

namespace {

AppendFile traceFile;

// The values of the secret variables that were read, each ended by a zero;
// owned for the life of the process.
char* secretValues;
int secretLength;

}  // namespace

void startTrace() {
    String path;
    if (environmentVariable("TANDEM_TRACE", path)) traceFile.open(path.text(), false);
}

bool tracing() { return traceFile.isOpen(); }

namespace {

// True when name, up to end, holds a word that marks a secret, in any case.
bool namesSecret(const char* name, const char* end) {
    static const char* const words[] = {"password", "passwd", "secret", "token", "apikey"};
    for (const char* p = name; p < end; p = nextChar(p)) {
        for (const char* word : words) {
            const char* q = p;
            const char* w = word;
            // The words are lower-case ASCII letters, which 0x20 alone sets
            // apart from their capitals.
            while (*w && q < end && (*q | 0x20) == *w) ++q, ++w;
            if (!*w) return true;
        }
    }
    return false;
}

// True when the first length bytes of text are those of value.
bool startsWithBytes(const char* text, const char* value, int length) {
    int i = 0;
    while (i < length && text[i] == value[i]) ++i;
    return i == length;
}

// The text with each secret variable's value in it written as ***.
bool hideSecretValues(const char* text, String& out) {
    out.clear();
    for (const char* p = text; *p;) {
        const char* value = secretValues;
        int length = 0;
        for (; value && value < secretValues + secretLength; value += length + 1) {
            length = static_cast<int>(strlen(value));
            if (length && startsWithBytes(p, value, length)) break;
        }
        bool hidden = value && value < secretValues + secretLength;
        const char* next = hidden ? p + length : nextChar(p);
        if (!(hidden ? out.append("***") : out.append(p, static_cast<int>(next - p)))) return false;
        p = next;
    }
    return true;
}

void traceLine(const char* what, const char* detail, bool oneItem) {
    if (!tracing()) return;
    String time, shown, masked, line;
    if (!formatMessage(time, "%d", "", millisecondsSinceStart()) ||
        (detail && (!hideSecretValues(detail, shown) || !maskSecrets(shown.text(), oneItem, masked)))) {
        return;
    }
    // The time right-aligned in six places; the line written in one piece,
    // so that the lines of two threads never mix.
    bool whole = line.assign("      ", time.length() < 6 ? 6 - time.length() : 0) && line.append(time.text()) &&
                 line.append(" ms  ") && line.append(what) &&
                 (!detail || (line.append(": ") && line.append(masked.text()))) && line.append("\r\n");
    if (whole) traceFile.write(line.text(), line.length());
}

}  // namespace

bool maskSecrets(const char* text, bool oneItem, String& out) {
    out.clear();
    for (const char* p = text; *p;) {
        const char* word = p;
        const char* equals = 0;
        bool quoted = false;
        for (; *p && (oneItem || quoted || (*p != ' ' && *p != '\t')); p = nextChar(p)) {
            if (*p == '"') quoted = !quoted;
            if (*p == '=' && !equals) equals = p;
        }
        bool secret = equals && namesSecret(word, equals);
        // A word in quotes keeps its closing one.
        if (secret ? !out.append(word, static_cast<int>(equals + 1 - word)) || !out.append("***") ||
                         (p - 1 > equals && p[-1] == '"' && !out.append('"'))
                   : !out.append(word, static_cast<int>(p - word))) {
            return false;
        }
        while (*p == ' ' || *p == '\t') {
            if (!out.append(*p++)) return false;
        }
    }
    return true;
}

void traceVariable(const char* name, int nameLength, const char* value) {
    String values;
    if (!tracing() || !namesSecret(name, name + nameLength) ||
        !values.assign(secretValues ? secretValues : "", secretLength) ||
        !values.append(value, static_cast<int>(strlen(value)) + 1)) {
        return;
    }
    secretLength = values.length();
    secretValues = values.release();
}

void trace(const char* what, const char* detail) { traceLine(what, detail, false); }

void traceItem(const char* what, const char* item) { traceLine(what, item, true); }

void traceNumber(const char* what, int number) {
    String text;
    if (tracing() && formatMessage(text, "%d", "", number)) trace(what, text.text());
}
