// The message formatter: "%s" (a narrow string) and "%d" (a signed 32-bit
// decimal), the only directives the launcher's messages use. The text and the
// number are always taken literally; only the format is interpreted. Like the
// platform's wvsprintfA the result holds at most formatLimit characters.
#pragma once

#include "text.h"

enum { formatLimit = 1023 };

// Writes the formatted message into out. "%%" gives one '%'; any other
// directive is copied unchanged. Each "%s" takes text, each "%d" number.
bool formatMessage(String& out, const char* format, const char* text, int number);
