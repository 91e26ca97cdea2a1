// The time: how long this process has run, and the local date and time.
#pragma once

#include "../text.h"

// Milliseconds since the process started.
int millisecondsSinceStart();

// Appends the local date and time, as "2026-12-13 08:15:02".
bool appendLocalTime(String& out);

// Lets milliseconds pass on the calling thread.
void pause(int milliseconds);
