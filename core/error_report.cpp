#include "error_report.h"

#include "format.h"

void notifyError(WindowHandle owner, const char* text) { showError(owner, text); }

void notifyError(WindowHandle owner, const char* format, const char* text) { notifyError(owner, format, text, 0); }

void notifyError(WindowHandle owner, const char* format, const char* text, int number) {
    String message;
    formatMessage(message, format, text, number);
    showError(owner, message.text());
}

void reportOutOfMemory(WindowHandle owner) {
    // 8 is ERROR_NOT_ENOUGH_MEMORY.
    notifyError(owner, "Windows exception: %s (errno = %d).\n", "out of memory", 8);
}
