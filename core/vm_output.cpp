#include "vm_output.h"

#include <string.h>

#include "platform.h"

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

}  // namespace

bool openErrorLog(const char* path) {
    String copy;
    if (!copy.assign(path) || !output.log.open(path, true)) return false;
    output.logPath = copy.release();
    output.log.becomeStandardOutput();
    return true;
}

void finishErrorLog() {
    OutputLock lock;
    if (output.logPath) output.log.deleteIfEmpty(output.logPath);
}

void keepVmText(const char* text, int length) {
    OutputLock lock;
    output.log.write(text, length);
    int room = keptLimit - output.keptLength;
    if (!output.started) {
        // Before the start the first words give the reason: keep them.
        if (length > room) length = room;
    } else if (length >= keptLimit) {
        // Once the VM runs its last words count, such as its crash report's
        // name.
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

void tellUser(WindowHandle owner, String& message) {
    if (output.logPath && output.log.isOpen()) {
        String copy;
        if (copy.assign(message.text()) && copy.append("\nSee ") && copy.append(output.logPath) && copy.append(".\n")) {
            message.swap(copy);
        }
    }
    showError(owner, message.text());
}
