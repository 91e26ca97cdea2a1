// Text between the launcher's code page, UTF-16 and UTF-8, and the C
// library's message formats.
#pragma once

#include <stdarg.h>

#include "../text.h"

// The last system error of a text that the ANSI code page cannot represent
// exactly (ERROR_NO_UNICODE_TRANSLATION). Text is read in UTF-16 and such a
// text is refused, never taken with look-alikes or '?' in it: it would name
// another file, folder or value. A reader below that says it fails for
// another reason never leaves this error from an earlier text.
const int outsideCodePage = 1113;

// Converts length bytes of ANSI text to UTF-16 in out, which has room for
// length units (no ANSI character takes more units than bytes). The number
// of units written.
int ansiToUtf16(const char* text, int length, unsigned short* out);

// Converts length bytes of UTF-8 to UTF-16 in out, which has room for length
// units, as the system does: an invalid sequence becomes U+FFFD. The number
// of units written.
int utf8ToUtf16(const char* text, int length, unsigned short* out);

// Converts length UTF-16 units to ANSI text in out, for showing the user;
// characters outside the code page become its default character ('?'), never
// a look-alike. False when memory runs out.
bool utf16ToAnsi(const unsigned short* units, int length, String& out);

// Converts count UTF-16 units to ANSI text in out exactly: the one step by
// which every text read in UTF-16 becomes the launcher's. False when memory
// runs out, or when a character has no exact counterpart in the code page
// (the last system error is then outsideCodePage; a look-alike would name
// another file, folder or value); out is then not the text.
bool utf16ToAnsiExactly(const unsigned short* units, int count, String& out);

// Converts UTF-8 text to ANSI text in out. False when a character has no
// exact counterpart in the ANSI code page (nothing is replaced by a
// look-alike), or memory runs out; out is then unchanged.
bool utf8ToAnsi(const char* text, String& out);

// Formats as the C library's vsnprintf does, for the VM's own messages:
// writes at most size - 1 bytes and a terminating zero into buffer. Returns
// the length of the whole message when it fits; else a number of at least
// size (the length it needs, where the formatter says).
int formatCMessage(char* buffer, int size, const char* format, va_list arguments);
