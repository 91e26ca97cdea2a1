#include "trace.h"

#include "format.h"
#include "platform.h"
#include "text.h"

namespace {

AppendFile traceFile;

}  // namespace

void startTrace() {
    String path;
    if (environmentVariable("TANDEM_TRACE", path)) traceFile.open(path.text(), false);
}

bool tracing() { return traceFile.isOpen(); }

void trace(const char* what, const char* detail) {
    if (!tracing()) return;
    String time, line;
    if (!formatMessage(time, "%d", "", millisecondsSinceStart())) return;
    // The time right-aligned in six places; the line written in one piece,
    // so that the lines of two threads never mix.
    bool whole = line.assign("      ", time.length() < 6 ? 6 - time.length() : 0) && line.append(time.text()) &&
                 line.append(" ms  ") && line.append(what) &&
                 (!detail || (line.append(": ") && line.append(detail))) && line.append("\r\n");
    if (whole) traceFile.write(line.text(), line.length());
}

void traceNumber(const char* what, int number) {
    String text;
    if (tracing() && formatMessage(text, "%d", "", number)) trace(what, text.text());
}
