// The trace of a launch: when the environment variable TANDEM_TRACE names a
// file, every step of the launch appends one line to it, with the
// milliseconds since the process started, so that anybody can see which
// places were searched, what was chosen and why. Each line is written as it
// happens: a trace survives System.exit and a crash. When the variable is not
// set, starting the trace costs one look-up and every line nothing.
#pragma once

// Opens the trace file that TANDEM_TRACE names. A file that cannot be opened
// means no trace; the launch goes on.
void startTrace();

// True while lines are written.
bool tracing();

// Appends one line: the time, then "what: detail", or what alone without a
// detail.
void trace(const char* what, const char* detail = 0);

// Appends one line: the time, then "what: number".
void traceNumber(const char* what, int number);
