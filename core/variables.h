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
