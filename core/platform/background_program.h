// Programs that run beside this one, in the background.
#pragma once

#include "../text.h"
#include "file_lock.h"

// Starts the program that the first entry of arguments names, with the
// others as its arguments, in folder, without a window or a console, at
// idle priority, with no standard input or output, and does not wait for
// it. It holds lock while it runs, and inherits nothing else of this
// process: neither a handle nor the variables that leftOut names (up to a
// null entry); the rest of the environment it gets. False when it cannot be
// started.
bool startInBackground(const StringList& arguments, const char* folder, const char* const* leftOut,
                       const ProcessLock& lock);
