// The trace of a launch: when the environment variable TANDEM_TRACE names a
// file, every step of the launch appends one line to it, with the
// milliseconds since the process started, so that anybody can see which
// places were searched, what was chosen and why. Each line is written as it
// happens: a trace survives System.exit and a crash. When the variable is not
// set, starting the trace costs one look-up and every line nothing.
#pragma once

#include "text.h"

// Opens the trace file that TANDEM_TRACE names. A file that cannot be opened
// means no trace; the launch goes on.
void startTrace();

// True while lines are written.
bool tracing();

// Appends one line: the time, then "what: detail", or what alone without a
// detail. The detail is one item (an option, an argument, a path) however
// many spaces it holds, and a secret in it is masked whole (see
// maskSecrets).
void trace(const char* what, const char* detail = 0);

// Appends one line as trace does for a line of words: the detail is split
// as the launcher splits Virtual Machine Parameters (see splitArguments),
// and each word is masked as an item.
void traceWords(const char* what, const char* line);

// The text with the value of each of its name=value words (or of the whole
// text, as one item) written as *** where the name contains password,
// passwd, secret, token or apikey, in any case: -Ddb.password=***,
// --api-token=***, MY_SECRET=***. Words are split as splitArguments splits
// them: at spaces, where a quote at the start of a word groups up to the
// next one.
bool maskSecrets(const char* text, bool oneItem, String& out);

// A variable that a settings value took: when its name (nameLength bytes)
// contains one of those words, its value is written as *** wherever a line
// of the trace holds it.
void traceVariable(const char* name, int nameLength, const char* value);

// Appends one line: the time, then "what: number".
void traceNumber(const char* what, int number);
