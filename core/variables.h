// Variables in settings values: %EXEDIR% is the program's folder (without a
// trailing backslash) and %NAME% the environment variable NAME. A name that
// is not set, and a lone '%', stay as written.
#pragma once

#include "text.h"

// Appends text to out with its variables replaced; nothing is ever cut.
// False only when memory runs out.
bool expandVariables(const char* text, const char* programFolder, String& out);
