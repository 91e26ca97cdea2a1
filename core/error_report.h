// Telling the user about a failure. Each program supplies its own
// implementation: the console program prints "Error: <message> \n" on standard
// output, the windowed program shows an error message box owned by owner.
#pragma once

struct HWND__;
typedef HWND__* WindowHandle;

void notifyError(WindowHandle owner, const char* text);
void notifyError(WindowHandle owner, const char* format, const char* text);
void notifyError(WindowHandle owner, const char* format, const char* text, int number);

// Memory ran out while the launcher was building its own text.
void reportOutOfMemory(WindowHandle owner);
