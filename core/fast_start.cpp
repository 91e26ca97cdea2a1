#include "fast_start.h"

#include <string.h>

#include "jar_file.h"
#include "platform.h"
#include "program.h"
#include "settings.h"
#include "trace.h"

FastStartMode fastStartMode(const String& value) {
    return value.equals("auto") ? fastStartAuto : value.equals("aot") ? fastStartAot : fastStartOff;
}

namespace {

// How one kind of HotSpot cache is made and used. A start that trains
// writes the training file. For an assembled row, the runtime's java program
// builds the cache from it in the background once the training start's VM
// has ended (or, when that start could not see its own end, once the next
// start finds the file finished). A later start that finds the file the VM
// or the java program wrote finished takes it as the cache.
struct CacheRow {
    // The training options; the last one is followed by the training file.
    const char* const* train;
    // For an assembled row, the options of its assembly, followed by the
    // training file, the cache being written, and nothing; else null.
    const char* const* assemble;
    // The first four bytes of a finished training file and of a cache. The
    // VM writes an archive's header last, so a file cut short while it was
    // written never starts with them.
    unsigned int trainMagic;
    unsigned int cacheMagic;
    // Followed by the cache file.
    const char* use;
    const char* extension;
};

// JDK 25 and later, with aot: the training start records what it loads, and
// the runtime's java program assembles the cache from that. The JDK can do
// both in one start (-XX:AOTCacheOutput), but then prints lines that no
// option turns off, from the program it starts, and takes far longer. The
// recording start's own line is kept away by the windowed program's print
// hook, which lets every other line through (see isRecordingLine); the
// console program, which has none, silences the VM's output for that start,
// its reasons for failing to start too: a recording start whose VM did not
// start is the last of its launch (see the .recording file).
const char* const recordOptions[] = {"-XX:AOTMode=record", "-XX:AOTConfiguration=", 0};
const char* const silenceOptions[] = {"-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput"};
const char* const createOptions[] = {"-XX:AOTMode=create", "-XX:AOTConfiguration=", "-XX:AOTCache=", 0};
// Every runtime with a java program: the training start lists the classes
// it loads, and the static dump archives them all, the JDK's and the
// application's, in one archive. It maps faster than the runtime's own
// archive with an archive made at exit on top of it, and a runtime without
// an archive of its own (one made by jlink without --generate-cds-archive)
// can take no archive made at exit, which only adds to that one.
const char* const classListOptions[] = {"-XX:DumpLoadedClassList=", 0};
const char* const staticDumpOptions[] = {"-Xshare:dump", "-XX:SharedClassListFile=", "-XX:SharedArchiveFile=", 0};
// A runtime with an archive of its own but no java program: the VM adds an
// archive of its own making at the end of the training start. JDK 19 and
// later renew an archive that they cannot use themselves; the training start
// has none.
const char* const autoArchiveOptions[] = {"-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=", 0};
const char* const archiveAtExitOptions[] = {"-XX:ArchiveClassesAtExit=", 0};

// The magic numbers of the VM's files: a dynamic archive, a static archive
// or AOT cache, and an AOT configuration. A class list starts with the text
// "# NOTE: Do not modify this file.", whose first four bytes stand for it.
const unsigned int dynamicMagic = 0xf00baba8u;
const unsigned int staticMagic = 0xf00baba2u;
const unsigned int configurationMagic = 0xcafea07cu;
const unsigned int classListMagic = '#' | ' ' << 8 | 'N' << 16 | 'O' << 24;

const char sharedArchiveOption[] = "-XX:SharedArchiveFile=";

const CacheRow aotRow = {recordOptions, createOptions, configurationMagic, staticMagic, "-XX:AOTCache=", ".aot"};
const CacheRow staticRow = {classListOptions, staticDumpOptions, classListMagic, staticMagic, sharedArchiveOption,
                            ".jsa"};
const CacheRow autoArchiveRow = {autoArchiveOptions, 0, dynamicMagic, dynamicMagic, sharedArchiveOption, ".jsa"};
const CacheRow archiveAtExitRow = {archiveAtExitOptions, 0, dynamicMagic, dynamicMagic, sharedArchiveOption, ".jsa"};

// Turns off the VM's own lines about its archives, and nothing else. The
// "aot" log tag names the cache's lines from JDK 24 on; an older VM refuses
// to start when it is named.
const char quietCds[] = "-Xlog:cds*=off";
const char quietAot[] = "-Xlog:aot*=off,cds*=off";

// Options with which users keep a cache of their own: fast start then
// stays out of the way.
const char* const ownCacheOptions[] = {"-Xshare", "-XX:SharedArchiveFile", "-XX:ArchiveClassesAtExit",
                                       "-XX:+AutoCreateSharedArchive", "-XX:AOT", "-XX:DumpLoadedClassList",
                                       "-XX:SharedClassListFile", "-Xshareclasses"};

// Agents, Java or native (-Xrun is -agentlib's older form): HotSpot refuses
// to archive classes while one runs, and a start that would ends with an
// error after main. Only the AOT cache takes them.
const char* const agentOptions[] = {"-javaagent:", "-agentlib:", "-agentpath:", "-Xrun"};

// A flight recording: JDK 25's recording start disables it, and writes no
// recording.
const char* const flightRecordingOptions[] = {"-XX:StartFlightRecording"};

// Options with which HotSpot archives nothing: JDK 17 refuses to start when
// it should, later ones start without the cache.
const char* const unarchivableOptions[] = {"--limit-modules", "--upgrade-module-path", "--patch-module"};

// The options that shape what an archive holds and how the VM that maps it
// lays out its objects: the class and module paths, the module options, the
// collector, compressed pointers and alignment. The runtime's java program
// that makes a cache gets these and no other: no property, agent, JMX, log,
// flight recording or heap size of the application.
const char* const shapingOptions[] = {"-Djava.class.path=", "--module-path=", "--add-modules=", "--add-exports=",
                                      "--add-opens=", "--add-reads=", "--enable-preview", "-Djdk.module.",
                                      "-Xbootclasspath/a:", "-XX:+UnlockExperimentalVMOptions",
                                      "-XX:+UnlockDiagnosticVMOptions", "-XX:+UseCompressedOops",
                                      "-XX:-UseCompressedOops", "-XX:+UseCompressedClassPointers",
                                      "-XX:-UseCompressedClassPointers", "-XX:ObjectAlignmentInBytes=",
                                      "-XX:+UseCompactObjectHeaders", "-XX:-UseCompactObjectHeaders"};

// The boot class path's additions, a path list like the class path's.
const char bootClassPathOption[] = "-Xbootclasspath/a:";

// The variables whose options the VM adds to those it is given.
const char* const optionVariables[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"};

// The variables that would steer the runtime's java program as it makes a
// cache: it gets none of them.
const char* const steeringVariables[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "CLASSPATH", 0};

// The room a start that trains wants on the folder's volume: for its
// training file and the cache made from it, with a margin. Measured: a
// program of 600 classes records 9 MB and gets an AOT cache of 10 MB
// (Temurin 25), and an archive of 8 MB (OpenJDK 17; its class list takes
// 20 KB); one of 1,600 classes an archive of 14 and 16 MB. A large
// application's take several times that.
const long long trainingRoom = 256ll << 20;

// The most keys of one program whose caches are kept: the one in use and
// the newest others, for configurations that take turns.
const int keptKeys = 4;

// The names of a runtime's own class-data archive, beside its VM library:
// 64-bit runtimes have both, 32-bit ones only the second.
const char* const ownArchives[] = {"classes.jsa", "classes_nocoops.jsa"};

template <size_t count>
bool startsWithAny(const char* option, const char* const (&prefixes)[count]) {
    for (const char* prefix : prefixes) {
        if (textAfter(option, prefix)) return true;
    }
    return false;
}

// The first of options that starts with one of the prefixes, or null.
template <size_t count>
const char* findOption(const StringList& options, const char* const (&prefixes)[count]) {
    for (int i = 0; i < options.count(); ++i) {
        if (startsWithAny(options.at(i), prefixes)) return options.at(i);
    }
    return 0;
}

// True for an option that selects a collector: -XX:+Use<name>GC.
bool selectsCollector(const char* option) {
    const char* name = textAfter(option, "-XX:+Use");
    size_t length = name ? strlen(name) : 0;
    return length > 2 && name[length - 2] == 'G' && name[length - 1] == 'C';
}

// Splits the value of a variable of VM options as HotSpot does: at spaces,
// tabs and line ends, where a part between single or double quotes keeps
// them, its quotes left out; no escapes.
bool splitVmOptionText(const char* text, StringList& out) {
    String option;
    for (const char* p = text;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        if (!*p) return true;
        option.clear();
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
            if (*p == '"' || *p == '\'') {
                char quote = *p++;
                const char* end = p;
                while (*end && *end != quote) end = nextChar(end);
                if (!option.append(p, static_cast<int>(end - p))) return false;
                p = *end ? end + 1 : end;
            } else {
                const char* next = nextChar(p);
                if (!option.append(p, static_cast<int>(next - p))) return false;
                p = next;
            }
        }
        if (!out.append(option.text(), option.length())) return false;
    }
}

// True for a path from a drive or share (Windows), or from the root: one
// that means the same from any current folder.
bool isWholePath(const char* path) {
    if (folderSeparator != '\\') return path[0] == folderSeparator;
    return (path[0] == '\\' && path[1] == '\\') || (path[0] && path[1] == ':' && path[2] == '\\');
}

// The path list with each relative entry taken from current (which ends
// with a separator), as the VM takes it from the current folder; an entry
// from the current drive's root (\lib) on that drive. unresolved is set when
// there is one and current is empty (it could not be had).
bool appendWholeEntries(String& out, const char* list, const String& current, bool& unresolved) {
    String entry;
    for (const char* cursor = list; cursor;) {
        if (!nextEntry(cursor, pathListSeparator, entry)) return false;
        bool whole = entry.empty() || isWholePath(entry.text());
        if (!whole && current.empty()) unresolved = true;
        bool fromRoot = !whole && entry.text()[0] == '\\' && current.text()[0] && current.text()[1] == ':';
        if ((!whole && !out.append(current.text(), fromRoot ? 2 : current.length())) || !out.append(entry.text()) ||
            (cursor && !out.append(pathListSeparator))) {
            return false;
        }
    }
    return true;
}

bool holdsChar(const char* text, char c) {
    for (const char* p = text; *p; p = nextChar(p)) {
        if (*p == c) return true;
    }
    return false;
}

// Appends the texts up to the null one.
bool appendTexts(String& out, const char* const* texts) {
    for (; *texts; ++texts) {
        if (!out.append(*texts)) return false;
    }
    return true;
}

bool appendOption(StringList& list, const char* prefix, const char* value) {
    String option;
    return option.assign(prefix) && option.append(value) && list.append(option.text(), option.length());
}

void traceNone(const char* why) { trace("no fast start", why); }

// FNV-1a, 64 bits: a changed byte anywhere gives another key.
typedef unsigned long long Hash;

void hashBytes(Hash& hash, const void* bytes, int count) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < count; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
}

// The same, eight bytes at a time, for a jar's directory of some hundred
// kilobytes. Each step maps the hash one to one for a given word and the
// word one to one for a given hash, so a change of any one word always
// gives another key.
void hashBlock(Hash& hash, const char* bytes, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        unsigned long long word;
        memcpy(&word, bytes + i, sizeof word);
        hash = (hash ^ word) * 1099511628211ull;
    }
    hashBytes(hash, bytes + i, count - i);
}

// The text with its terminator, so that "ab" "c" and "a" "bc" differ.
void hashText(Hash& hash, const char* text) { hashBytes(hash, text, static_cast<int>(strlen(text)) + 1); }

bool anyName(const unsigned short*, int) { return true; }

bool bytesBefore(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// The class and module paths, looked at once: the key's part of them, and
// the first folder whose classes the VM would not archive.
struct PathScan {
    Hash hash;
    String refused;
    // The jars that manifests named, each in the key once, so that a cycle
    // ends.
    StringList jars;
};

// The path, and the size and last write of what it names.
void hashFile(Hash& hash, const char* path, const FileStamp* stamp) {
    hashText(hash, path);
    if (stamp) {
        hashBytes(hash, &stamp->size, sizeof stamp->size);
        hashBytes(hash, &stamp->time, sizeof stamp->time);
    }
}

// How deep jars that name jars in their manifests are followed.
const int classPathDepth = 8;
// The largest manifest read.
const int manifestLimit = 1 << 20;

// A jar's contents, cheaply: its central directory, which holds each
// entry's name, CRC-32 and sizes, so that a jar rebuilt with another byte
// in any entry gives another key even at the same size and time; then the
// jars that its manifest's Class-Path names, which the VM loads classes
// from too, each once. opened is false when path names no file that can be
// read (a folder, or nothing), and nothing is hashed then.
bool scanJar(PathScan& scan, const char* path, int depth, bool& opened) {
    FileReader jar;
    JarDirectory directory;
    opened = jar.open(path);
    if (!opened) return true;
    hashFile(scan.hash, path, &jar.stamp());
    if (!readJarDirectory(jar, directory)) return true;
    hashBlock(scan.hash, directory.records.text(), directory.records.length());
    String manifest;
    StringList named;
    if (depth >= classPathDepth ||
        !readJarEntry(jar, directory, "META-INF/MANIFEST.MF", manifestLimit, manifest)) {
        return true;
    }
    if (!appendManifestClassPath(path, manifest.text(), named)) return false;
    for (int i = 0; i < named.count(); ++i) {
        // A cycle can only run through the jars that manifests name.
        if (scan.jars.find(named.at(i)) >= 0) continue;
        bool found;
        if (!scan.jars.append(named.at(i)) || !scanJar(scan, named.at(i), depth + 1, found)) return false;
        if (!found) hashFile(scan.hash, named.at(i), 0);
    }
    return true;
}

// Each entry of a path list. A module path folder is a folder of modules:
// each of its jars counts too.
bool scanPathList(PathScan& scan, const char* list, bool modules) {
    String entry;
    StringList names;
    for (const char* cursor = list; cursor;) {
        if (!nextEntry(cursor, pathListSeparator, entry)) return false;
        if (entry.empty()) continue;
        bool opened;
        if (!scanJar(scan, entry.text(), 0, opened)) return false;
        if (opened) continue;
        FileStamp stamp;
        bool found = fileStamp(entry.text(), stamp);
        hashFile(scan.hash, entry.text(), found ? &stamp : 0);
        if (!found || !stamp.folder) continue;
        // HotSpot archives classes from jars alone, and a start that would
        // archive classes of a folder ends with an error after main: a
        // class path folder, or a module found as one (an exploded module,
        // or one in a module path folder).
        if (!modules || holdsFolder(entry.text())) {
            if (scan.refused.empty() && !scan.refused.assign(entry.text())) return false;
            continue;
        }
        // A jar that no narrow name names is no module that the VM could
        // read either.
        names.clear();
        if (!listFiles(entry.text(), isJarName, names) && lastSystemError() != outsideCodePage) return false;
        names.sort(bytesBefore);
        int length = entry.length();
        for (int i = 0; i < names.count(); ++i) {
            entry.truncate(length);
            if (!entry.append(folderSeparator) || !entry.append(names.at(i)) ||
                !scanJar(scan, entry.text(), 0, opened)) {
                return false;
            }
            if (!opened) hashFile(scan.hash, entry.text(), 0);
        }
    }
    return true;
}

// The first four bytes of the file, as the VM writes its magic number; 0
// when it has none.
unsigned int fileMagic(const char* path) {
    String start;
    if (!readFileStart(path, 4, start) || start.length() < 4) return 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(start.text());
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned int>(b[3]) << 24);
}

// A class list is written as classes load, its first line first: one is
// whole only when its VM ended normally, which loads java.lang.Shutdown as
// it ends (a VM ended from outside, or that crashed, never does).
const int classListLimit = 1 << 25;

bool endedNormally(const char* classList) {
    String text;
    if (!readWholeFile(classList, classListLimit, text)) return false;
    for (const char* line = text.text(); *line;) {
        const char* rest = textAfter(line, "java/lang/Shutdown");
        if (rest && (*rest == ' ' || *rest == '\r' || *rest == '\n')) return true;
        while (*line && *line != '\n') ++line;
        if (*line) ++line;
    }
    return false;
}

// Whether a training file is whole: its magic number, which a recording
// writes last; a class list also the mark of a normal end.
bool trainingWhole(const char* path, unsigned int magic) {
    return fileMagic(path) == magic && (magic != classListMagic || endedNormally(path));
}

bool isFolder(const char* path) {
    FileStamp stamp;
    return fileStamp(path, stamp) && stamp.folder;
}

// Makes folder and every missing folder above it, the folder itself for
// the user alone. By characters, so that a trail byte 0x5C ends no folder.
bool makeFolders(const char* folder) {
    if (isFolder(folder)) return true;
    String part;
    for (const char* p = folder; *p;) {
        p = nextChar(p);
        if (*p == folderSeparator && part.assign(folder, static_cast<int>(p - folder))) makeFolder(part.text());
    }
    return makePrivateFolder(folder) && isFolder(folder);
}

const int keyLength = 16;

// The key in the name of one of the program's cache files, after its prefix
// "<name>-", or null.
const char* keyOfName(const char* name, const char* prefix) {
    const char* key = textAfter(name, prefix);
    for (int i = 0; key && i < keyLength; ++i) {
        char c = key[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
    }
    return key && (key[keyLength] == '.' || key[keyLength] == '-') ? key : 0;
}

bool sameKey(const char* a, const char* b) {
    int i = 0;
    while (i < keyLength && a[i] == b[i]) ++i;
    return i == keyLength;
}

// The files of one cache key, which lie beside each other in the folder,
// named <name>-<key> and: .lock, the lock of the start that writes them;
// .part, a training file or an assembled cache until it is checked; .conf,
// a recording or class list until its assembly starts; .input, the same
// while it is assembled; .args, the options of its assembly; .refused, left
// when the VM did not map the cache; .recording, while a start that
// records with the VM's output silenced has not yet started its VM;
// .failed, left when an assembly made no cache, the VM refused it twice, or
// a silenced recording start's VM did not start; -<size><extension>, the
// checked cache. The size in the name tells a cache that was cut short
// later: JDK 17 crashes on one.
struct CacheFiles {
    String base, lock, part, conf, input, args, failed, recording;
    // The folder's part of each path, up to the file name.
    int folderLength;

    bool name(const FastStartRequest& request, const char* key) {
        const char separator[] = {folderSeparator, 0};
        const char* const pieces[] = {request.folder, separator, request.name, "-", key, 0};
        folderLength = static_cast<int>(strlen(request.folder)) + 1;
        return appendTexts(base, pieces) && named(lock, ".lock") && named(part, ".part") && named(conf, ".conf") &&
               named(input, ".input") && named(args, ".args") && named(failed, ".failed") &&
               named(recording, ".recording");
    }
    bool named(String& path, const char* suffix) { return path.assign(base.text()) && path.append(suffix); }
    // The path of a file of the folder.
    bool inFolder(const char* fileName, String& out) const {
        return out.assign(base.text(), folderLength) && out.append(fileName);
    }
};

// Deletes a file of the cache, tracing it when there was one. True when no
// file of that name is left.
bool removeFile(const char* path) {
    if (deleteFile(path)) {
        trace("fast start removed", path);
        return true;
    }
    return !fileExists(path);
}

// The cache file for a finished training file or assembled cache of size
// bytes: its base, the size, the row's extension.
bool cacheName(const CacheFiles& files, const CacheRow& row, long long size, String& out) {
    char digits[24];
    char* p = digits + sizeof digits - 1;
    *p = 0;
    do {
        *--p = static_cast<char>('0' + size % 10);
    } while (size /= 10);
    return out.assign(files.base.text()) && out.append('-') && out.append(p) && out.append(row.extension);
}

bool useCache(const char* quiet, const CacheRow& row, const char* path, const CacheFiles& files,
              StringList& options, FastStartAssembly& assembly) {
    trace("fast start cache", path);
    return options.append(quiet) && appendOption(options, row.use, path) && assembly.given.assign(path) &&
           assembly.givenBase.assign(files.base.text());
}

// Appends an argument to the text of an argument file as the java program
// reads it back: in double quotes, within which a backslash escapes the
// next byte.
bool appendArgument(String& text, const char* argument) {
    bool whole = text.append('"');
    for (const char* p = argument; whole && *p; ++p) {
        if (*p == '\\' || *p == '"') whole = text.append('\\');
        whole = whole && text.append(*p);
    }
    return whole && text.append("\"\n");
}

// The assembly of the recording or class list: the runtime's java program,
// given in an argument file (a class path of some hundred jars is longer
// than a command line may be) the options of the launch that shape the
// cache and the row's, which build the cache as the part file from the
// training file, renamed to the input. It runs in the cache folder.
bool prepareAssembly(const char* java, const CacheRow& row, const char* quiet, const FastStartRequest& request,
                     const CacheFiles& files, const StringList& options, FastStartAssembly& assembly) {
    String text, argument, current;
    bool prepared = true, unresolved = false;
    if (!currentFolder(current)) current.clear();
    for (int i = 0; prepared && i < options.count(); ++i) {
        const char* option = options.at(i);
        if (!startsWithAny(option, shapingOptions) && !selectsCollector(option)) continue;
        // It runs in the cache folder: a relative entry of a path list is
        // given as the one that this process's VM reads.
        const char* prefixes[] = {classPathOption, modulePathOption, bootClassPathOption};
        const char* list = 0;
        for (const char* prefix : prefixes) {
            if (!list && textAfter(option, prefix)) {
                list = textAfter(option, prefix);
                prepared = argument.assign(option, static_cast<int>(list - option));
            }
        }
        prepared = list ? prepared && appendWholeEntries(argument, list, current, unresolved) &&
                              appendArgument(text, argument.text())
                        : appendArgument(text, option);
    }
    if (unresolved) {
        traceNone("the current folder, from which a path's relative entries are read, cannot be had");
        return true;
    }
    const char* const* assemble = row.assemble;
    prepared = prepared && appendArgument(text, quiet) && appendArgument(text, assemble[0]) &&
               argument.assign(assemble[1]) && argument.append(files.input.text()) &&
               appendArgument(text, argument.text()) && argument.assign(assemble[2]) &&
               argument.append(files.part.text()) && appendArgument(text, argument.text());
    if (!prepared) return false;
    if (!writeNewFile(files.args.text(), text.text(), text.length())) {
        trace("fast start: the assembly's options cannot be written", files.args.text());
        return true;
    }
    StringList& arguments = assembly.arguments;
    prepared = arguments.append(java) && argument.assign("@") && argument.append(files.args.text()) &&
               arguments.append(argument.text()) && assembly.training.assign(files.conf.text()) &&
               assembly.input.assign(files.input.text()) && assembly.cache.assign(files.part.text()) &&
               assembly.folder.assign(request.folder);
    assembly.trainMagic = row.trainMagic;
    if (!prepared) arguments.clear();
    return prepared;
}

// The other keys of the program in the folder, of their files: the newest
// write, and the bytes.
struct OtherKey {
    const char* key;
    long long newest;
    long long size;
};
const int otherKeyLimit = 64;

// The total of the caches kept: the newest keys' are, up to keptKeys in
// all, while their bytes stay within it.
const long long keptBytes = 1ll << 30;

// Deletes the files of the other keys but the newest few.
bool evictOtherKeys(const CacheFiles& files, const char* prefix, const StringList& names, const OtherKey* others,
                    int count, long long keptSoFar) {
    // The newest first; one too large for what is left is not kept.
    bool kept[otherKeyLimit] = {}, seen[otherKeyLimit] = {};
    for (int keptCount = 1; keptCount < keptKeys;) {
        int newest = -1;
        for (int i = 0; i < count; ++i) {
            if (!seen[i] && (newest < 0 || others[i].newest > others[newest].newest)) newest = i;
        }
        if (newest < 0) break;
        seen[newest] = true;
        if (keptSoFar + others[newest].size > keptBytes) continue;
        kept[newest] = true;
        keptSoFar += others[newest].size;
        ++keptCount;
    }
    String path;
    for (int i = 0; i < names.count(); ++i) {
        const char* other = keyOfName(names.at(i), prefix);
        if (!other) continue;
        int at = 0;
        while (at < count && !sameKey(others[at].key, other)) ++at;
        if (at == count || kept[at]) continue;
        if (!files.inFolder(names.at(i), path)) return false;
        removeFile(path.text());
    }
    return true;
}

// The options of a HotSpot runtime for the row, appended to options; all
// holds them with those of the variables. java is the runtime's java
// program, for an assembled row.
bool chooseHotSpotOptions(const FastStartRequest& request, const CacheRow& row, const char* quiet, const char* key,
                          const char* java, const StringList& all, StringList& options, FastStartAssembly& assembly) {
    CacheFiles files;
    String prefix, path, cache;
    StringList names, broken;
    if (!files.name(request, key) || !prefix.assign(request.name) || !prefix.append("-") ||
        (!listFiles(request.folder, anyName, names) && lastSystemError() != outsideCodePage)) {
        return false;
    }
    // One look at the folder: this key's cache, and the other keys, whose
    // caches stay should their configuration come back.
    OtherKey others[otherKeyLimit];
    int otherCount = 0;
    for (int i = 0; i < names.count(); ++i) {
        const char* other = keyOfName(names.at(i), prefix.text());
        FileStamp stamp;
        if (!other) continue;
        if (!files.inFolder(names.at(i), path)) return false;
        bool found = fileStamp(path.text(), stamp);
        if (!sameKey(other, key)) {
            int at = 0;
            while (at < otherCount && !sameKey(others[at].key, other)) ++at;
            if (at == otherKeyLimit) continue;
            if (at == otherCount) others[otherCount++] = OtherKey{other, 0, 0};
            if (found && stamp.time > others[at].newest) others[at].newest = stamp.time;
            if (found) others[at].size += stamp.size;
            continue;
        }
        const char* p = other + keyLength;
        if (*p++ != '-') continue;
        long long size = 0;
        for (; *p >= '0' && *p <= '9' && size < (1ll << 40); ++p) size = size * 10 + (*p - '0');
        p = textAfter(p, row.extension);
        if (!p || *p) continue;
        // A file of the cache's name that does not hold what its name
        // promises, or that someone else could have written, is deleted
        // once the lock is held: a start that runs now may have it mapped.
        if (found && stamp.size == size && fileMagic(path.text()) == row.cacheMagic && onlyUserMayWrite(path.text())) {
            cache.swap(path);
        } else if (!broken.append(path.text())) {
            return false;
        }
    }
    if (fileExists(files.failed.text())) {
        traceNone("the cache could not be made or used for this launch before");
        return true;
    }
    if (!cache.empty()) return useCache(quiet, row, cache.text(), files, options, assembly);

    // Only the start that holds the lock writes: two starts at once never
    // write one file, and a file is judged only once its writer has ended
    // (the assembler holds the lock too, while it runs).
    if (!assembly.lock.take(files.lock.text())) {
        // 32: ERROR_SHARING_VIOLATION.
        if (lastSystemError() == 32) {
            traceNone("another start is making the cache");
        } else {
            traceNumber("no fast start: the lock cannot be made, errno", lastSystemError());
        }
        return true;
    }
    for (int i = 0; i < broken.count(); ++i) removeFile(broken.at(i));
    if (deleteFile(files.recording.text())) {
        // Its VM did not start, and the user saw no reason: this start, and
        // every one after it, shows it.
        trace("fast start: the last start that recorded had no VM; none records again for this launch",
              files.failed.text());
        writeNewFile(files.failed.text(), "", 0);
        removeFile(files.conf.text());
        return true;
    }
    // An input left means that its assembly has ended, whatever came of it.
    bool assembled = deleteFile(files.input.text());
    FileStamp stamp;
    if (fileMagic(files.part.text()) == row.cacheMagic && fileStamp(files.part.text(), stamp)) {
        if (!cacheName(files, row, stamp.size, cache)) return false;
        if (renameFile(files.part.text(), cache.text())) {
            trace("fast start cache made", cache.text());
            return useCache(quiet, row, cache.text(), files, options, assembly);
        }
    }
    if (assembled) {
        // The runtime's java program ended without a cache: it would fail
        // again for the same launch at every start.
        trace("fast start: the assembly made no cache; none is made again for this launch", files.part.text());
        writeNewFile(files.failed.text(), "", 0);
        removeFile(files.part.text());
        removeFile(files.conf.text());
        return true;
    }
    // A start never trains onto a file that it cannot first remove: the VM
    // would fail to write it, and say so.
    if (!removeFile(files.part.text())) {
        trace("no fast start: a file cannot be removed", files.part.text());
        return true;
    }
    if (row.assemble) {
        // A finished recording that its start did not see to the end: it
        // ended through System.exit without the hook that tells of it, or
        // was ended from outside.
        if (trainingWhole(files.conf.text(), row.trainMagic)) {
            if (!prepareAssembly(java, row, quiet, request, files, all, assembly)) return false;
            startFastStartAssembly(assembly);
            return true;
        }
        if (!removeFile(files.conf.text())) {
            trace("no fast start: a file cannot be removed", files.conf.text());
            return true;
        }
    }
    if (!evictOtherKeys(files, prefix.text(), names, others, otherCount, 0)) return false;
    long long room = 0;
    if (!freeSpace(request.folder, room) || room < trainingRoom) {
        traceNone("the folder's drive has less than 256 MB free");
        return true;
    }
    const String& trainingFile = row.assemble ? files.conf : files.part;
    if (row.assemble && !prepareAssembly(java, row, quiet, request, files, all, assembly)) return false;
    if (row.assemble && assembly.arguments.count() == 0) return true;
    trace("fast start trains", trainingFile.text());
    assembly.records = row.train == recordOptions;
    if (!options.append(quiet)) return false;
    if (assembly.records && vmOutputReachesUser()) {
        if (!writeNewFile(files.recording.text(), "", 0) || !assembly.recording.assign(files.recording.text())) {
            traceNone("the recording's mark cannot be written");
            options.removeAt(options.count() - 1);
            assembly.arguments.clear();
            return true;
        }
        for (const char* option : silenceOptions) {
            if (!options.append(option)) return false;
        }
    }
    const char* const* option = row.train;
    for (; option[1]; ++option) {
        if (!options.append(*option)) return false;
    }
    return appendOption(options, *option, trainingFile.text());
}

// The runtime's own archive, beside its VM library.
bool hasOwnArchive(const char* vmLibrary) {
    const char* slash = findLastChar(vmLibrary, folderSeparator);
    String path;
    if (!slash || !path.assign(vmLibrary, static_cast<int>(slash - vmLibrary) + 1)) return false;
    int length = path.length();
    for (const char* archive : ownArchives) {
        path.truncate(length);
        if (path.append(archive) && fileExists(path.text())) return true;
    }
    return false;
}

// The kind of cache that serves a HotSpot runtime, or null, traced, when
// none does. java is the runtime's java program.
const CacheRow* chooseRow(const FastStartRequest& request, const StringList& options, const char* java) {
    int major = request.version.components[0];
    bool hasJava = fileExists(java);
    const CacheRow* row = 0;
    if (request.mode == fastStartAot && major >= 25 && hasJava) {
        row = &aotRow;
    } else if (hasJava) {
        row = &staticRow;
    } else if (hasOwnArchive(request.vmLibrary)) {
        row = major >= 19 ? &autoArchiveRow : &archiveAtExitRow;
    } else {
        traceNone("the runtime has no class-data archive of its own (classes.jsa), and no java program to make one");
        return 0;
    }
    const char* unarchivable = findOption(options, unarchivableOptions);
    if (unarchivable) {
        trace("no fast start: the VM archives nothing with", unarchivable);
        return 0;
    }
    if (row == &aotRow && findOption(options, flightRecordingOptions)) {
        trace("fast start", "aot records nothing with a flight recording: auto");
        row = &staticRow;
    }
    const char* agent = findOption(options, agentOptions);
    if (agent && row != &aotRow) {
        trace("no fast start: an agent runs", agent);
        return 0;
    }
    if (request.mode == fastStartAot && row != &aotRow) {
        trace("fast start", major < 25 ? "aot needs JDK 25: auto" : "aot needs the runtime's java program: auto");
    }
    return row;
}

}  // namespace

bool cacheKey(const char* runtimeHome, const char* vmLibrary, FastStartMode mode, const StringList& options,
              String& key, String& refused) {
    PathScan scan;
    scan.hash = 14695981039346656037ull;
    FileStamp stamp;
    bool found = fileStamp(vmLibrary, stamp);
    hashFile(scan.hash, vmLibrary, found ? &stamp : 0);
    // The runtime's classes, which an update may change while its VM
    // library stays as it was.
    const char separator[] = {folderSeparator, 0};
    const char* const modulesPieces[] = {runtimeHome, "lib", separator, "modules", 0};
    String modules;
    if (!appendTexts(modules, modulesPieces)) return false;
    found = fileStamp(modules.text(), stamp);
    hashFile(scan.hash, modules.text(), found ? &stamp : 0);
    hashBytes(scan.hash, &mode, sizeof mode);
    for (int i = 0; i < options.count(); ++i) {
        const char* option = options.at(i);
        hashText(scan.hash, option);
        const char* classPath = textAfter(option, classPathOption);
        const char* bootClassPath = textAfter(option, bootClassPathOption);
        const char* modulePath = textAfter(option, modulePathOption);
        const char* list = classPath ? classPath : bootClassPath ? bootClassPath : modulePath;
        if (list && !scanPathList(scan, list, modulePath != 0)) return false;
    }
    char digits[keyLength + 1];
    Hash hash = scan.hash;
    for (int i = keyLength - 1; i >= 0; --i, hash >>= 4) digits[i] = "0123456789abcdef"[hash & 15];
    digits[keyLength] = 0;
    refused.swap(scan.refused);
    return key.assign(digits);
}

bool addFastStartOptions(const FastStartRequest& request, StringList& options, FastStartAssembly& assembly) {
    int major = request.version.components[0];
    if (request.version.isAllZero() && !request.openJ9) {
        traceNone("the runtime's release file gives no version");
        return true;
    }
    // The options that the VM takes from the environment count as much as
    // those it is given, for what they ask and for the key.
    StringList all;
    for (int i = 0; i < options.count(); ++i) {
        if (!all.append(options.at(i), options.lengthAt(i))) return false;
    }
    for (const char* name : optionVariables) {
        String value;
        if (environmentVariable(name, value)) {
            if (!splitVmOptionText(value.text(), all)) return false;
        } else if (lastSystemError() == outsideCodePage) {
            trace("no fast start: a variable outside the code page", name);
            return true;
        }
    }
    if (findOption(all, ownCacheOptions)) {
        traceNone("the options keep a cache of their own");
        return true;
    }
    if (!request.openJ9 && major < 13) {
        traceNone("the runtime is older than JDK 13");
        return true;
    }
    const char separator[] = {folderSeparator, 0};
    const char* const javaPieces[] = {request.runtimeHome, "bin", separator, "java", programSuffix, 0};
    String java, key, refused;
    if (!appendTexts(java, javaPieces)) return false;
    const CacheRow* row = request.openJ9 ? 0 : chooseRow(request, all, java.text());
    if (!request.openJ9 && !row) return true;
    if (!cacheKey(request.runtimeHome, request.vmLibrary, request.mode, all, key, refused)) return false;
    if (row && !refused.empty()) {
        trace("no fast start: the VM archives no classes of a folder", refused.text());
        return true;
    }
    // The VM splits a cache's path at the class path's separator (a base and
    // a top archive) and may read a '%' in it as the process id; OpenJ9
    // splits its settings at commas.
    const char* folder = request.folder;
    if (holdsChar(folder, pathListSeparator) || holdsChar(folder, ',') || holdsChar(folder, '%') ||
        holdsChar(request.name, pathListSeparator) || holdsChar(request.name, ',') || holdsChar(request.name, '%')) {
        trace("no fast start: a cache's path would hold ';', ',' or '%'", folder);
        return true;
    }
    if (!makeFolders(folder)) {
        trace("no fast start: the folder cannot be made", folder);
        return true;
    }
    // Anyone who may write the folder may plant classes in a cache that the
    // next start maps.
    if (!onlyUserMayWrite(folder)) {
        trace("no fast start: others than the user may write the folder", folder);
        return true;
    }
    trace("fast start folder", folder);
    if (request.openJ9) {
        // OpenJ9 keeps its cache itself, safe for starts at once, and tells
        // a stale class by itself.
        const char* const pieces[] = {"-Xshareclasses:name=", request.name, "-", key.text(), ",cacheDir=", folder,
                                     ",nonFatal,silent", 0};
        String option;
        if (!appendTexts(option, pieces)) return false;
        trace("fast start cache", option.text());
        return options.append(option.text(), option.length());
    }
    return chooseHotSpotOptions(request, *row, major >= 24 ? quietAot : quietCds, key.text(), java.text(), all,
                                options, assembly);
}

bool isRecordingLine(const char* text) {
    while (*text == ' ') ++text;
    return textAfter(text, "AOTConfiguration recorded: ") != 0;
}

void fastStartVmCreated(FastStartAssembly& assembly, bool mapped) {
    if (!assembly.recording.empty()) deleteFile(assembly.recording.text());
    if (assembly.given.empty() || mapped) return;
    // Removed, the next start trains anew; refused again, no start trains
    // for this key.
    String refused, failed;
    if (!refused.assign(assembly.givenBase.text()) || !refused.append(".refused") ||
        !failed.assign(assembly.givenBase.text()) || !failed.append(".failed")) {
        return;
    }
    trace("fast start: the VM does not map the cache", assembly.given.text());
    deleteFile(assembly.given.text());
    if (!fileExists(refused.text())) {
        writeNewFile(refused.text(), "", 0);
    } else {
        trace("fast start: the VM refused this launch's cache twice; none is made again", failed.text());
        writeNewFile(failed.text(), "", 0);
    }
}

void startFastStartAssembly(FastStartAssembly& assembly) {
    StringList arguments;
    arguments.swap(assembly.arguments);
    if (arguments.count() == 0) return;
    // A VM that ended before it wrote the whole file: the next start trains
    // anew.
    const char* training = assembly.training.text();
    if (!trainingWhole(training, assembly.trainMagic)) {
        trace("fast start: the recording is not finished", training);
    } else if (!renameFile(training, assembly.input.text())) {
        trace("fast start: the recording cannot be renamed", training);
    } else if (startInBackground(arguments, assembly.folder.text(), steeringVariables, assembly.lock)) {
        trace("fast start assembles in the background", assembly.cache.text());
    } else {
        // The recording stays for the next start to try again: a runtime
        // whose java program cannot be started never trains again for it.
        traceNumber("fast start: the runtime's java program cannot be started, errno", lastSystemError());
        renameFile(assembly.input.text(), training);
    }
}

bool fastStartFolder(const char* programPath, const String& setting, String& folder, String& name) {
    folder.clear();
    const char* slash = findLastChar(programPath, folderSeparator);
    const char* start = slash ? slash + 1 : programPath;
    const char* dot = settingsDot(programPath);
    if (!name.assign(start, dot ? static_cast<int>(dot - start) : static_cast<int>(strlen(start)))) return false;
    const char separator[] = {folderSeparator, 0};
    const char* const pieces[] = {separator, name.text(), separator, "cache", 0};
    String path;
    if (!setting.empty()) {
        if (!path.assign(setting.text())) return false;
    } else if (!environmentVariable("LOCALAPPDATA", path)) {
        traceNone("LOCALAPPDATA is not set");
        return true;
    } else if (!appendTexts(path, pieces)) {
        return false;
    }
    // A relative folder would be taken from wherever the program was
    // started; on Windows, one from a single backslash from the root of
    // whatever drive is current.
    const char* text = path.text();
    if (!isWholePath(text)) {
        trace("no fast start: the folder is not a whole path", text);
        return true;
    }
    // Without a trailing separator, but at a drive's root.
    const char* last = findLastChar(text, folderSeparator);
    if (last && !last[1] && last > text + 2) path.truncate(static_cast<int>(last - text));
    folder.swap(path);
    return true;
}
