#include "fast_start.h"

#include <string.h>

#include "arguments.h"
#include "platform.h"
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
// option turns off, from the program it starts, and takes far longer.
// DisplayVMOutput off keeps the recording start's own line away.
const char* const recordOptions[] = {"-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput", "-XX:AOTMode=record",
                                     "-XX:AOTConfiguration=", 0};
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

// Agents, Java or native: HotSpot refuses to archive classes while one runs,
// and a start that would ends with an error after main. Only the AOT cache
// takes them.
const char* const agentOptions[] = {"-javaagent:", "-agentlib:", "-agentpath:"};

// Options with which HotSpot archives nothing: JDK 17 refuses to start when
// it should, later ones start without the cache.
const char* const unarchivableOptions[] = {"--limit-modules", "--upgrade-module-path", "--patch-module"};

// Options with which a VM writes files of its own: a log, a flight
// recording. The assembler, a VM of the same options, would write over the
// application's files as the application ends.
const char* const ownFileOptions[] = {"-Xlog", "-Xloggc:", "-XX:LogFile=", "-XX:StartFlightRecording"};

// The variables whose options the VM adds to those it is given.
const char* const optionVariables[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"};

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
};

// The path, and the size and last write of what it names.
void hashFile(Hash& hash, const char* path, const FileStamp* stamp) {
    hashText(hash, path);
    if (stamp) {
        hashBytes(hash, &stamp->size, sizeof stamp->size);
        hashBytes(hash, &stamp->time, sizeof stamp->time);
    }
}

// Each entry of a path list. A module path folder is a folder of modules:
// each of its jars counts too.
bool scanPathList(PathScan& scan, const char* list, bool modules) {
    String entry;
    StringList names;
    for (const char* cursor = list; cursor;) {
        if (!nextEntry(cursor, pathListSeparator, entry)) return false;
        if (entry.empty()) continue;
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
            if (!entry.append(folderSeparator) || !entry.append(names.at(i))) return false;
            found = fileStamp(entry.text(), stamp);
            hashFile(scan.hash, entry.text(), found ? &stamp : 0);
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

bool isFolder(const char* path) {
    FileStamp stamp;
    return fileStamp(path, stamp) && stamp.folder;
}

// Makes folder and every missing folder above it. By characters, so that a
// trail byte 0x5C ends no folder.
bool makeFolders(const char* folder) {
    if (isFolder(folder)) return true;
    String part;
    for (const char* p = folder; *p;) {
        p = nextChar(p);
        if ((*p == folderSeparator || !*p) && part.assign(folder, static_cast<int>(p - folder))) makeFolder(part.text());
    }
    return isFolder(folder);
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
// while it is assembled; -<size><extension>, the checked cache. The size in
// the name tells a cache that was cut short later: JDK 17 crashes on one.
struct CacheFiles {
    String base, lock, part, conf, input;
    // The folder's part of each path, up to the file name.
    int folderLength;

    bool name(const FastStartRequest& request, const char* key) {
        const char separator[] = {folderSeparator, 0};
        const char* const pieces[] = {request.folder, separator, request.name, "-", key, 0};
        folderLength = static_cast<int>(strlen(request.folder)) + 1;
        return appendTexts(base, pieces) && named(lock, ".lock") && named(part, ".part") && named(conf, ".conf") &&
               named(input, ".input");
    }
    bool named(String& path, const char* suffix) { return path.assign(base.text()) && path.append(suffix); }
    // The path of a file of the folder.
    bool inFolder(const char* fileName, String& out) const {
        return out.assign(base.text(), folderLength) && out.append(fileName);
    }
};

// Deletes a file of the cache, tracing it when there was one.
void removeFile(const char* path) {
    if (deleteFile(path)) trace("fast start removed", path);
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

bool useCache(const char* quiet, const CacheRow& row, const char* path, StringList& options) {
    trace("fast start cache", path);
    return options.append(quiet) && appendOption(options, row.use, path);
}

// The assembly of the recording or class list: the runtime's java program
// with the launch's own options (but those that write files of their own)
// and the row's, which builds the cache as the part file from the training
// file, renamed to the input.
bool prepareAssembly(const char* java, const CacheRow& row, const char* quiet, const CacheFiles& files,
                     const StringList& options, FastStartAssembly& assembly) {
    StringList& arguments = assembly.arguments;
    bool prepared = arguments.append(java);
    for (int i = 0; prepared && i < options.count(); ++i) {
        const char* option = options.at(i);
        if (!startsWithAny(option, ownFileOptions)) prepared = arguments.append(option, options.lengthAt(i));
    }
    const char* const* assemble = row.assemble;
    prepared = prepared && arguments.append(quiet) && arguments.append(assemble[0]) &&
               appendOption(arguments, assemble[1], files.input.text()) &&
               appendOption(arguments, assemble[2], files.part.text()) &&
               assembly.training.assign(files.conf.text()) && assembly.input.assign(files.input.text()) &&
               assembly.cache.assign(files.part.text());
    assembly.trainMagic = row.trainMagic;
    if (!prepared) arguments.clear();
    return prepared;
}

// The options of a HotSpot runtime for the row, appended to options. java is
// the runtime's java program, for an assembled row.
bool chooseHotSpotOptions(const FastStartRequest& request, const CacheRow& row, const char* quiet, const char* key,
                          const char* java, StringList& options, FastStartAssembly& assembly) {
    CacheFiles files;
    String prefix, path, cache;
    StringList names, broken;
    if (!files.name(request, key) || !prefix.assign(request.name) || !prefix.append("-") ||
        (!listFiles(request.folder, anyName, names) && lastSystemError() != outsideCodePage)) {
        return false;
    }
    // One look at the folder: this key's cache, and the newest other key,
    // whose cache stays should its jars come back.
    const char* kept = 0;
    long long newest = 0;
    for (int i = 0; i < names.count(); ++i) {
        const char* other = keyOfName(names.at(i), prefix.text());
        FileStamp stamp;
        if (!other) continue;
        if (!files.inFolder(names.at(i), path)) return false;
        bool found = fileStamp(path.text(), stamp);
        if (!sameKey(other, key)) {
            if (found && (!kept || stamp.time > newest)) {
                kept = other;
                newest = stamp.time;
            }
            continue;
        }
        const char* p = other + keyLength;
        if (*p++ != '-') continue;
        long long size = 0;
        for (; *p >= '0' && *p <= '9' && size < (1ll << 40); ++p) size = size * 10 + (*p - '0');
        p = textAfter(p, row.extension);
        if (!p || *p) continue;
        // A file of the cache's name that does not hold what its name
        // promises is deleted once the lock is held: a start that runs now
        // may have it mapped.
        if (found && stamp.size == size && fileMagic(path.text()) == row.cacheMagic) {
            cache.swap(path);
        } else if (!broken.append(path.text())) {
            return false;
        }
    }
    if (!cache.empty()) return useCache(quiet, row, cache.text(), options);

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
    // An input left means that its assembly has ended, whatever came of it.
    bool assembled = deleteFile(files.input.text());
    FileStamp stamp;
    if (fileMagic(files.part.text()) == row.cacheMagic && fileStamp(files.part.text(), stamp)) {
        if (!cacheName(files, row, stamp.size, cache)) return false;
        if (renameFile(files.part.text(), cache.text())) {
            trace("fast start cache made", cache.text());
            return useCache(quiet, row, cache.text(), options);
        }
    }
    removeFile(files.part.text());

    if (row.assemble) {
        // A finished recording that its start did not see to the end: it
        // ended through System.exit without the hook that tells of it, or
        // was ended from outside. One whose assembly failed is made anew.
        if (!assembled && fileMagic(files.conf.text()) == row.trainMagic) {
            if (!prepareAssembly(java, row, quiet, files, options, assembly)) return false;
            startFastStartAssembly(assembly);
            return true;
        }
        removeFile(files.conf.text());
    }
    // The caches of other keys go, but for the newest one.
    for (int i = 0; i < names.count(); ++i) {
        const char* other = keyOfName(names.at(i), prefix.text());
        if (other && !sameKey(other, key) && !(kept && sameKey(other, kept))) {
            if (!files.inFolder(names.at(i), path)) return false;
            removeFile(path.text());
        }
    }
    const String& trainingFile = row.assemble ? files.conf : files.part;
    if (row.assemble && !prepareAssembly(java, row, quiet, files, options, assembly)) return false;
    trace("fast start trains", trainingFile.text());
    if (!options.append(quiet)) return false;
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

bool cacheKey(const char* vmLibrary, FastStartMode mode, const StringList& options, String& key, String& refused) {
    PathScan scan;
    scan.hash = 14695981039346656037ull;
    FileStamp stamp;
    bool found = fileStamp(vmLibrary, stamp);
    hashFile(scan.hash, vmLibrary, found ? &stamp : 0);
    hashBytes(scan.hash, &mode, sizeof mode);
    for (int i = 0; i < options.count(); ++i) {
        const char* option = options.at(i);
        hashText(scan.hash, option);
        const char* classPath = textAfter(option, classPathOption);
        const char* modulePath = textAfter(option, modulePathOption);
        if ((classPath || modulePath) && !scanPathList(scan, classPath ? classPath : modulePath, modulePath != 0)) {
            return false;
        }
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
            if (!splitArguments(value.text(), all)) return false;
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
    if (!cacheKey(request.vmLibrary, request.mode, all, key, refused)) return false;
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
    return chooseHotSpotOptions(request, *row, major >= 24 ? quietAot : quietCds, key.text(), java.text(), options,
                                assembly);
}

void startFastStartAssembly(FastStartAssembly& assembly) {
    StringList arguments;
    arguments.swap(assembly.arguments);
    if (arguments.count() == 0) return;
    // A VM that ended before it wrote the whole file: the next start trains
    // anew.
    const char* training = assembly.training.text();
    if (fileMagic(training) != assembly.trainMagic) {
        trace("fast start: the recording is not finished", training);
    } else if (!renameFile(training, assembly.input.text())) {
        trace("fast start: the recording cannot be renamed", training);
    } else if (startInBackground(arguments, assembly.lock)) {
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
    // A relative folder would be taken from wherever the program was started.
    const char* text = path.text();
    if (text[0] != folderSeparator && !(text[0] && text[1] == ':' && text[2] == folderSeparator)) {
        trace("no fast start: the folder is not a whole path", text);
        return true;
    }
    // Without a trailing separator, but at a drive's root.
    const char* last = findLastChar(text, folderSeparator);
    if (last && !last[1] && last > text + 2) path.truncate(static_cast<int>(last - text));
    folder.swap(path);
    return true;
}
