// Fast start: the Java VM keeps the classes of one start in a cache file and
// maps them at the next. The launcher picks the options for the runtime it
// found, and makes, checks and renews the cache itself, so that no state of
// the cache (missing, stale, cut short, garbage, of another runtime, being
// written by another start) ever shows or fails a launch: at worst a start
// is the plain one.
//
// The step takes what it needs as a request and adds options; it knows
// nothing of the launch around it.
#pragma once

#include "platform/file_lock.h"
#include "text.h"
#include "version_number.h"

enum FastStartMode {
    fastStartOff,
    // A class-data archive, made by the VM at the end of the first start, or
    // in the background for a runtime that has no archive of its own.
    fastStartAuto,
    // On JDK 25 and later the ahead-of-time cache, recorded by the first
    // start and assembled in the background; else as auto.
    fastStartAot,
};

// The Fast Start setting: exactly "auto" or "aot"; anything else is off.
FastStartMode fastStartMode(const String& value);

struct FastStartRequest {
    FastStartMode mode;
    // The runtime's folder, ending with a folder separator, and its VM
    // library.
    const char* runtimeHome;
    const char* vmLibrary;
    // What the runtime's release file says: its version (all zero when it
    // gives none) and whether its VM is OpenJ9.
    VersionNumber version;
    bool openJ9;
    // Where the caches are kept, without a trailing separator.
    const char* folder;
    // The program's base name: every file of its caches starts with it and
    // a '-'.
    const char* name;

    FastStartRequest()
        : mode(fastStartOff), runtimeHome(""), vmLibrary(""), openJ9(false), folder(""), name("") {}
};

// What a start that trains leaves for its end: once its VM has ended, the
// recording or class list that it wrote goes to the runtime's java program,
// which makes the cache from it in the background, for the next start to
// find. The launch holds it; its lock stays held until the process, and the
// program that it starts, have ended.
struct FastStartAssembly {
    // The runtime's java program and its arguments; empty when there is
    // nothing to assemble.
    StringList arguments;
    // The training file, the name it takes while it is assembled, the
    // cache being made, and the folder it is made in.
    String training, input, cache, folder;
    // The first four bytes of a finished training file.
    unsigned int trainMagic;
    ProcessLock lock;
    // The cache given to the VM, and the base of its key's files; empty
    // when none was.
    String given, givenBase;
    // The start records for an AOT cache: as its VM ends, it prints a line
    // of its own (see isRecordingLine). The mark that it has not yet
    // started its VM, where that VM's output is silenced; else empty.
    bool records;
    String recording;

    FastStartAssembly() : trainMagic(0), records(false) {}
};

// Adds behind options (the class path option first, then the others) the
// options that let this runtime start from its cache, or that make the
// cache; each step and why none is used are traced. Nothing is added for an
// unknown version or one before JDK 13 (OpenJ9 excepted), when the options
// keep a cache of their own, when the folder cannot be made, or while
// another start makes the cache. A start that trains for a cache that is
// assembled fills assembly in. False only when memory runs out; options
// are then unchanged.
bool addFastStartOptions(const FastStartRequest& request, StringList& options, FastStartAssembly& assembly);

// True for the line that the VM of a start that records for an AOT cache
// prints as it ends ("AOTConfiguration recorded: <file>"), which no option
// keeps away but one that silences every line of the VM, its reasons for
// failing to start too.
bool isRecordingLine(const char* text);

// The VM has been created: a recording start's mark goes. mapped tells
// whether the VM maps the cache that it was given (java.vm.info names
// "sharing"): a cache that it does not map makes a start slower than the
// plain one, and is removed; the key of a cache refused twice is not
// trained again. Nothing else happens when no cache was given.
void fastStartVmCreated(FastStartAssembly& assembly, bool mapped);

// The VM has ended, or ends the process: the assembly of a finished training
// file starts in the background. Nothing happens when there is none, and
// nothing the second time.
void startFastStartAssembly(FastStartAssembly& assembly);

// The folder of the caches of the program at programPath: setting (the Fast
// Start Folder, variables replaced), or without one %LOCALAPPDATA%\<program's
// base name>\cache; name is set to that base name. folder is left empty,
// and why traced, when there is none to be had: no LOCALAPPDATA, or a folder
// that is not a whole path from a drive or share (a single backslash at the
// start names the current drive's root). False only when memory runs out.
bool fastStartFolder(const char* programPath, const String& setting, String& folder, String& name);

// The key of a cache, 16 hexadecimal digits: a hash of the VM library's and
// the runtime's lib\modules' path, size and last write; of the same of each
// class path, boot class path and module path entry (and of each jar in a
// module path folder), and of each jar's central directory, which holds the
// CRC-32 of every entry, and of the jars its manifest's Class-Path names;
// of the options and of the mode. Anything that would make a cache stale
// changes it. refused is set to the first class or module path folder whose
// classes HotSpot would not archive (a class path folder, or a module path
// folder that holds folders), or emptied. False only when memory runs out.
bool cacheKey(const char* runtimeHome, const char* vmLibrary, FastStartMode mode, const StringList& options,
              String& key, String& refused);
