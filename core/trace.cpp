#include "trace.h"

#include "platform.h"
#include "text.h"

namespace {

AppendFile traceFile;

bool appendNumber(String& line, int number) {
    char digits[12];
    int at = sizeof digits;
    unsigned int value = number < 0 ? 0u - static_cast<unsigned int>(number) : static_cast<unsigned int>(number);
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    if (number < 0) digits[--at] = '-';
    return line.append(digits + at, static_cast<int>(sizeof digits) - at);
}

}  // namespace

void startTrace() {
    String path;
    if (environmentVariable("TANDEM_TRACE", path)) traceFile.open(path.text(), false);
}

bool tracing() { return traceFile.isOpen(); }

void trace(const char* what, const char* detail) {
    if (!tracing()) return;
    String time, line;
    if (!appendNumber(time, millisecondsSinceStart())) return;
    // The time right-aligned in six places; the line written in one piece,
    // so that the lines of two threads never mix.
    bool whole = line.assign("      ", time.length() < 6 ? 6 - time.length() : 0) && line.append(time.text()) &&
                 line.append(" ms  ") && line.append(what) &&
                 (!detail || (line.append(": ") && line.append(detail))) && line.append("\r\n");
    if (whole) traceFile.write(line.text(), line.length());
}

void traceNumber(const char* what, int number) {
    String text;
    if (tracing() && appendNumber(text, number)) trace(what, text.text());
}
