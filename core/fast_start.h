// Fast start: the Java VM keeps the classes of one start in a cache file and
// maps them at the next. The launcher picks the options for the runtime it
// found, and makes, checks and renews the cache itself, so that no state of
// the cache (missing, stale, cut short, garbage, of another runtime, being
// written by another start) ever shows or fails a launch.
//
// The step takes what it needs as a request and adds options; it knows
// nothing of the launch around it.
#pragma once

#include "text.h"

struct FoundRuntime;

struct FastStartRequest {
    // The runtime's folder, ending with a folder separator, and its VM
    // library.
    const char* runtimeHome;
    const char* vmLibrary;
    // Where the caches are kept, without a trailing separator.
    const char* folder;
    // The program's base name: every file of its caches starts with it and
    // a '-'.
    const char* name;
};

// Adds behind options (the class path option first, then the user's own)
// the options that let this runtime start from its cache, or make the cache.
// Nothing is added when the runtime's release file gives no version, for a
// runtime before JDK 13 (OpenJ9 excepted), when the options already manage a
// cache of their own, or when the folder cannot be had. False only when
// memory runs out; options are then unchanged.
bool addFastStartOptions(const FastStartRequest& request, StringList& options);

// addFastStartOptions for the program at programPath, with the caches in
// folder (from the settings, variables replaced), or when it is empty in
// %LOCALAPPDATA%\<program's base name>\cache; nothing when that variable is
// not set. False only when memory runs out.
bool addFastStart(const char* programPath, const String& folder, const FoundRuntime& runtime,
                  StringList& options);

// The key of a cache, 16 hexadecimal digits: a hash of the VM library's path,
// size and last write, of the same of each class path entry (a folder's path
// only), and of the options. Anything that makes a cache stale changes it.
bool cacheKey(const char* vmLibrary, const StringList& options, String& out);
