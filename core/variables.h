// Variables in settings values: %EXEDIR% is the program's folder (without a
// trailing backslash) and %NAME% the environment variable NAME. A name that
// is not set, and a lone '%', stay as written.
#pragma once

#include "text.h"

// Appends text to out with its variables replaced; nothing is ever cut.
// False when memory runs out, or when a variable's value has characters that
// the code page cannot represent (the last system error is then
// outsideCodePage): a look-alike in its place would name another file.
bool expandVariables(const char* text, const char* programFolder, String& out);

// The same for count UTF-16 units of text, into out as UTF-16 units in its
// bytes: %EXEDIR% is programFolder, %NAME% the variable's value in UTF-16,
// whatever the code page holds of either. A path is expanded so before it is
// narrowed: the variable's value and the rest of the path are then narrowed
// together, once. False only when memory runs out.
bool expandVariables(const unsigned short* text, int count, const char* programFolder, String& out);
