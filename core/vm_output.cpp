#include "vm_output.h"

#include <stdlib.h>
#include <string.h>

#include "format.h"
#include "platform.h"
#include "trace.h"

namespace {

// Of the VM's messages, what a box can show: enough for the VM's reason,
// little enough for the screen.
enum { keptLimit = 4096, shownLimit = 1500 };

// Lives as long as the process: plain data, zero-initialised, with nothing
// to construct or destroy.
struct VmOutput {
    AppendFile log;
    // Owned for the life of the process.
    char* logPath;
    char* header;
    bool headerWritten;
    // What this run may take back at its end: the bytes from takeBackFrom
    // to takeBackTo, the file's size while nobody else wrote to it; -1 once
    // somebody did.
    long long takeBackFrom;
    long long takeBackTo;
    char kept[keptLimit];
    int keptLength;
    bool started;
    // The hooks run on any of the VM's threads.
    int busy;
};

VmOutput output;

class OutputLock {
public:
    OutputLock() {
        while (__atomic_exchange_n(&output.busy, 1, __ATOMIC_ACQUIRE)) {
        }
    }
    ~OutputLock() { __atomic_store_n(&output.busy, 0, __ATOMIC_RELEASE); }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
};

// The end of text after its last line ends and spaces.
int trimmedLength(const char* text, int length) {
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) {
        --length;
    }
    return length;
}

// Writes the header once, under the lock, and notes where it ends while
// nobody else wrote.
void writeHeader() {
    if (output.headerWritten || !output.log.isOpen()) return;
    output.headerWritten = true;
    String line;
    if (!line.assign(output.header) || !line.append("\r\n")) return;
    long long before = output.log.size();
    bool written = output.log.write(line.text(), line.length());
    long long after = output.log.size();
    bool alone = written && before == output.takeBackTo && after == before + line.length();
    output.takeBackTo = alone ? after : -1;
}

}  // namespace

namespace {

// Another instance of the application may have the log to itself for a
// moment: while it checks it alone as it ends (ERROR_SHARING_VIOLATION), or
// while the file it removed is still there (ERROR_DELETE_PENDING). The open
// is tried again meanwhile, for up to three seconds.
bool openLogFile(const char* path) {
    const int retryPause = 50, retryLimit = 3000;
    for (int waited = 0;; waited += retryPause) {
        if (output.log.open(path, true)) return true;
        int error = lastSystemError();
        if ((error != 32 && error != 303) || waited >= retryLimit) return false;
        if (waited == 0) traceNumber("the error log is in use, tried again, errno", error);
        pause(retryPause);
    }
}

}  // namespace

bool openErrorLog(const char* path, const char* programPath) {
    String copy, header, number;
    if (!copy.assign(path) || !header.assign("---- ") || !appendLocalTime(header) || !header.append(", ") ||
        !header.append(programPath) || !formatMessage(number, ", process %d", "", processId()) ||
        !header.append(number.text()) || !openLogFile(path)) {
        return false;
    }
    output.logPath = copy.release();
    output.header = header.release();
    output.takeBackFrom = output.takeBackTo = output.log.size();
    output.log.becomeStandardOutput();
    return true;
}

bool errorLogOpen() { return output.log.isOpen(); }

void noteRuntime(const char* home, const char* version) {
    OutputLock lock;
    String header;
    if (!output.header || !header.assign(output.header) || !header.append(", runtime ") || !header.append(home) ||
        (*version && (!header.append(" (") || !header.append(version) || !header.append(')')))) {
        return;
    }
    char* before = output.header;
    output.header = header.release();
    free(before);
}

void startErrorLogEntry() {
    OutputLock lock;
    writeHeader();
}

void finishErrorLog() {
    OutputLock lock;
    output.log.close(output.takeBackFrom, output.takeBackTo);
}

bool noteInErrorLog(const char* message, String& shown) {
    OutputLock lock;
    if (!output.log.isOpen()) return false;
    writeHeader();
    // The message's lines, each ended as Windows ends them, in one write.
    String lines;
    bool whole = true;
    for (const char* p = message; whole && *p; ++p) whole = (*p != '\n' || lines.append('\r')) && lines.append(*p);
    int length = lines.length();
    if (whole && (length == 0 || lines.text()[length - 1] != '\n')) whole = lines.append("\r\n");
    if (whole) output.log.write(lines.text(), lines.length());
    return shown.assign(message) && shown.append("\nSee ") && shown.append(output.logPath) && shown.append(".\n");
}

void keepVmText(const char* text, int length) {
    OutputLock lock;
    writeHeader();
    output.log.write(text, length);
    int room = keptLimit - output.keptLength;
    if (!output.started) {
        // Before the start the first words give the reason: keep them.
        if (length > room) length = room;
    } else if (length >= keptLimit) {
        // Once the VM runs its last words count.
        text += length - keptLimit;
        length = keptLimit;
        output.keptLength = 0;
    } else if (length > room) {
        int dropped = length - room;
        output.keptLength -= dropped;
        memmove(output.kept, output.kept + dropped, static_cast<size_t>(output.keptLength));
    }
    memmove(output.kept + output.keptLength, text, static_cast<size_t>(length));
    output.keptLength += length;
}

void vmStarted() {
    OutputLock lock;
    output.started = true;
    output.keptLength = 0;
}

bool appendVmText(String& message) {
    OutputLock lock;
    int length = trimmedLength(output.kept, output.keptLength);
    if (length == 0) return true;
    const char* start = output.kept;
    if (length > shownLimit) {
        if (output.started) start += length - shownLimit;
        length = shownLimit;
    }
    return message.append('\n') && message.append(start, length) && message.append('\n');
}

namespace {

// The file that the last -XX:ErrorFile= names, as the VM expands it: %p is
// the process id, %% a %. False without one.
bool errorFileOption(const StringList& vmOptions, const char* id, String& out) {
    bool given = false;
    for (int i = 0; i < vmOptions.count(); ++i) {
        const char* p = textAfter(vmOptions.at(i), "-XX:ErrorFile=");
        if (!p) continue;
        given = true;
        out.clear();
        for (; *p; ++p) {
            bool expanded = p[0] == '%' && (p[1] == 'p' || p[1] == '%');
            if (!(expanded && p[1] == 'p' ? out.append(id) : out.append(*p))) return false;
            if (expanded) ++p;
        }
    }
    return given;
}

}  // namespace

bool appendCrashSummary(const char* report, String& message) {
    String text, summary;
    if (!readFileStart(report, keptLimit, text)) return true;
    bool frame = false;
    for (const char* line = text.text(); *line == '#';) {
        const char* end = line;
        while (*end && *end != '\n') ++end;
        if (!*end) break;
        int length = trimmedLength(line, static_cast<int>(end - line));
        // The frame is the line after its heading.
        bool last = frame;
        frame = textAfter(line, "# Problematic frame:") != 0;
        if (length > 1 && (!summary.append(line, length) || !summary.append('\n'))) return false;
        if (last || summary.length() > shownLimit) break;
        line = end + 1;
    }
    return summary.empty() || (message.append('\n') && message.append(summary.text(), summary.length()));
}

bool findCrashReport(const StringList& vmOptions, String& out) {
    String id, name;
    if (!formatMessage(id, "%d", "", processId()) || !formatMessage(name, "hs_err_pid%s.log", id.text(), 0)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        String place;
        bool named = i == 0 ? errorFileOption(vmOptions, id.text(), place)
                            : (i == 1 ? currentFolder(place) : temporaryFolder(place)) && place.append(name.text());
        if (named && writtenSinceStart(place.text())) {
            out.swap(place);
            return true;
        }
    }
    return false;
}
