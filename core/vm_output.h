// What the Java VM says, and where a windowed program's output goes.
//
// A windowed program has no standard output or error: what Java and the VM
// write there is lost unless the settings name an error log. The VM's own
// messages are kept besides, so that a box can show them when the VM fails.
//
// Each run that writes to the log starts with one header line: the local
// date and time, the program, its process id and, once known, the runtime.
// A run that wrote nothing else takes its header back at the end.
#pragma once

#include "error_report.h"
#include "text.h"

// Makes the file at path (its folder created when missing) the process's
// standard output and standard error, appended to; programPath is the
// header's. False when it cannot be opened; the launch then goes on without
// it.
bool openErrorLog(const char* path, const char* programPath);

// True while an error log is open.
bool errorLogOpen();

// The runtime that the header names from now on, with its version when
// known (else empty).
void noteRuntime(const char* home, const char* version);

// Writes the header, unless this run has: before the VM is made, whose
// writes and Java's reach the log without the launcher.
void startErrorLogEntry();

// Ends the writes to the error log, and takes back what this run wrote when
// that is only its header and nobody else has the file open: a run without
// output leaves the log as it was, and no file when it made it.
void finishErrorLog();

// Writes a message that a box shows to the error log, when one is open, and
// sets shown to the message ended by "See <path>."; false without a log.
bool noteInErrorLog(const char* message, String& shown);

// Keeps a message of the VM's: the first few KB of it before the VM has
// started, the last KB after; and writes it to the error log when there is
// one.
void keepVmText(const char* text, int length);

// From now on the VM runs: what it says next replaces what it said before.
void vmStarted();

// Appends to message, which ends with a line end, an empty line and what the
// VM said, cut to what a box can show; nothing when it said nothing.
bool appendVmText(String& message);

// The crash report that the VM wrote in this run, looked for where HotSpot
// writes it: the file that the last -XX:ErrorFile= names (%p the process
// id), else hs_err_pid<id>.log in the current folder, else in the folder
// for temporary files. False when none of them was written since the start.
bool findCrashReport(const StringList& vmOptions, String& out);

// Appends to message an empty line and the crash report's own summary, the
// VM's last words: the lines of its opening block (each starts with '#') up
// to the problematic frame, without the empty ones. Nothing when the report
// cannot be read or has none.
bool appendCrashSummary(const char* report, String& message);
