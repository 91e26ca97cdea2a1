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

namespace {

// One item, name=value: with a secret name, its value is written as ***, and
// a quote that closes the item stays.
bool maskItem(const char* item, const char* end, String& out) {
    const char* equals = 0;
    for (const char* p = item; p < end && !equals; p = nextChar(p)) {
        if (*p == '=') equals = p;
    }
    if (!equals || !namesSecret(item, equals)) return out.append(item, static_cast<int>(end - item));
    return out.append(item, static_cast<int>(equals + 1 - item)) && out.append("***") &&
           (!(end - 1 > equals && item[0] == '"' && end[-1] == '"') || out.append('"'));
}

}  // namespace

bool maskSecrets(const char* text, bool oneItem, String& out) {
    out.clear();
    const char* textEnd = text + strlen(text);
    if (oneItem) return maskItem(text, textEnd, out);
    for (const char* p = text; *p;) {
        while (*p == ' ') {
            if (!out.append(*p++)) return false;
        }
        if (!*p) break;
        // A word in quotes runs to the closing quote, which it keeps; else
        // to the next space.
        const char* end = p;
        if (*p == '"') {
            for (end = nextChar(p); *end && *end != '"';) end = nextChar(end);
            if (*end) ++end;
        } else {
            while (*end && *end != ' ') end = nextChar(end);
        }
        if (!maskItem(p, end, out)) return false;
        p = end;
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

void trace(const char* what, const char* detail) { traceLine(what, detail, true); }

void traceWords(const char* what, const char* line) { traceLine(what, line, false); }

void traceNumber(const char* what, int number) {
    String text;
    if (tracing() && formatMessage(text, "%d", "", number)) trace(what, text.text());
}
