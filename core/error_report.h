// Telling the user about a failure. The three forms build the message; each
// program supplies showError, which shows it: the console program prints
// "Error: <message> \n" on standard output, the windowed program shows an error
// message box owned by owner.
#pragma once

struct HWND__;
typedef HWND__* WindowHandle;

// Shows one finished message. Supplied by each program.
void showError(WindowHandle owner, const char* message);

void notifyError(WindowHandle owner, const char* text);
void notifyError(WindowHandle owner, const char* format, const char* text);
void notifyError(WindowHandle owner, const char* format, const char* text, int number);

// Memory ran out while the launcher was building its own text.
void reportOutOfMemory(WindowHandle owner);
