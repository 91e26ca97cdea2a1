#include "fast_start.h"

#include <string.h>

#include "platform.h"
#include "runtime_discovery.h"
#include "settings.h"
#include "version_number.h"

namespace {

// How one range of HotSpot runtimes makes and uses a cache. A start that
// trains writes the training file; a later start that finds it finished
// turns it into the cache: by renaming it, or (assembled) by having the
// runtime's java program build the cache from it in the background.
struct CacheRow {
    // The first feature version of the range; rows run from the newest.
    int major;
    // Turns off the VM's own lines about the cache, and nothing else.
    const char* quiet;
    // The training options; the last one is followed by the training file.
    const char* const* train;
    // The first four bytes of a finished training file and of a cache. The
    // VM writes a file's header last, so a file cut short while it was
    // written never starts with them.
    unsigned int trainMagic;
    unsigned int cacheMagic;
    // Followed by the cache file.
    const char* use;
    const char* extension;
    bool assembled;
};

// JDK 25: the training start records what it loads, and the runtime's java
// program assembles the cache from that. The JDK can do both in one start
// (-XX:AOTCacheOutput), but then prints lines that no option turns off, on
// standard output and from the child it starts, and takes twice as long.
// DisplayVMOutput off keeps the recording start's own line away.
const char* const recordOptions[] = {"-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput", "-XX:AOTMode=record",
                                     "-XX:AOTConfiguration=", 0};
// JDK 19 to 24 renew an archive that they cannot use themselves; the
// training start has none.
const char* const autoArchiveOptions[] = {"-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=", 0};
const char* const archiveAtExitOptions[] = {"-XX:ArchiveClassesAtExit=", 0};

// The "aot" log tag names the AOT cache's lines (JDK 24 and later); an older
// VM refuses to start when it is named.
const char quietCds[] = "-Xlog:cds*=off";
const char quietAot[] = "-Xlog:aot*=off,cds*=off";

const unsigned int dynamicMagic = 0xf00baba8u;
const CacheRow cacheRows[] = {
    {25, quietAot, recordOptions, 0xcafea07cu, 0xf00baba2u, "-XX:AOTCache=", ".aot", true},
    {19, quietCds, autoArchiveOptions, dynamicMagic, dynamicMagic, "-XX:SharedArchiveFile=", ".jsa", false},
    {13, quietCds, archiveAtExitOptions, dynamicMagic, dynamicMagic, "-XX:SharedArchiveFile=", ".jsa", false},
};

// The assembly of a JDK 25 cache, followed by the training file and the cache.
const char* const assembleOptions[] = {"-XX:AOTMode=create", "-XX:AOTConfiguration=", "-XX:AOTCache="};

// Options with which the user keeps a cache of his own: fast start then
// stays out of the way.
const char* const ownCacheOptions[] = {"-Xshare", "-XX:SharedArchiveFile", "-XX:ArchiveClassesAtExit", "-XX:AOT"};

const char classPathOption[] = "-Djava.class.path=";

const char* afterPrefix(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        if (*text != *prefix) return 0;
    }
    return text;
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

// FNV-1a, 64 bits: a changed byte anywhere gives another key.
typedef unsigned long long Hash;

void hashBytes(Hash& hash, const void* bytes, int count) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < count; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
}

// The terminator too, so that "ab" "c" and "a" "bc" differ; a file's size and
// last write when it is one.
void hashText(Hash& hash, const char* text, bool file) {
    hashBytes(hash, text, static_cast<int>(strlen(text)) + 1);
    FileStamp stamp;
    if (file && fileStamp(text, stamp) && !stamp.folder) hashBytes(hash, &stamp, 2 * sizeof stamp.size);
}

// The release file names OpenJ9, in any case: its JVM_VARIANT or its
// IMPLEMENTOR does; a HotSpot runtime's release file never does.
bool namesOpenJ9(const char* release) {
    static const char name[] = "openj9";
    for (const char* p = release; *p; ++p) {
        int i = 0;
        while (i < 6 && (p[i] | 0x20) == name[i]) ++i;
        if (i == 6) return true;
    }
    return false;
}

// The first four bytes of the file, as the VM writes its magic number.
unsigned int fileMagic(const char* path) {
    String start;
    if (!readFileStart(path, 4, start) || start.length() < 4) return 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(start.text());
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned int>(b[3]) << 24);
}

// Makes folder and every missing folder above it. By characters, so that a
// trail byte 0x5C ends no folder.
bool makeFolders(const char* folder) {
    FileStamp stamp;
    if (fileStamp(folder, stamp)) return stamp.folder;
    String part;
    for (const char* p = folder; *p;) {
        p = nextChar(p);
        if ((*p == folderSeparator || !*p) && part.assign(folder, static_cast<int>(p - folder))) makeFolder(part.text());
    }
    return fileStamp(folder, stamp) && stamp.folder;
}

// The key in the name of one of the program's cache files, after the prefix
// "<name>-", or null.
const char* keyOfName(const char* name, const char* prefix) {
    const char* key = afterPrefix(name, prefix);
    for (int i = 0; key && i < 16; ++i) {
        char c = key[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
    }
    return key && (key[16] == '.' || key[16] == '-') ? key : 0;
}

bool sameKey(const char* a, const char* b) {
    for (int i = 0; i < 16; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// The options for a HotSpot runtime of that row, appended to options.
//
// The files of one cache key lie beside each other in the folder, named
// <name>-<key> and: .lock; .part (a training file or an assembled cache,
// until it is checked); .conf and .input (JDK 25's recording, before and
// during its assembly); -<size><extension>, the checked cache. The size in
// the name tells a cache that was cut short later: JDK 17 crashes on one.
bool chooseHotSpotOptions(const FastStartRequest& request, const CacheRow& row, const char* key,
                          StringList& options) {
    char separator[2] = {folderSeparator, 0};
    const char* const basePieces[] = {request.folder, separator, request.name, "-", key, 0};
    String base, prefix, path, cache;
    StringList names, broken;
    if (!appendTexts(base, basePieces) || !prefix.assign(request.name) || !prefix.append("-") ||
        !listFolder(request.folder, prefix.text(), names)) {
        return false;
    }
    int folderLength = base.length() - prefix.length() - 16;
    // One look at the folder: this key's cache, and the newest file of the
    // program's other keys, whose cache stays should its jars come back.
    const char* kept = key;
    long long newest = 0;
    for (int i = 0; i < names.count(); ++i) {
        const char* other = keyOfName(names.at(i), prefix.text());
        FileStamp stamp;
        if (!other || !path.assign(base.text(), folderLength) || !path.append(names.at(i))) {
            if (other) return false;
            continue;
        }
        bool found = fileStamp(path.text(), stamp) && !stamp.folder;
        if (!sameKey(other, key)) {
            if (found && (kept == key || stamp.time > newest)) {
                kept = other;
                newest = stamp.time;
            }
            continue;
        }
        const char* p = other + 16;
        if (*p++ != '-') continue;
        long long size = 0;
        for (; *p >= '0' && *p <= '9'; ++p) size = size * 10 + (*p - '0');
        p = afterPrefix(p, row.extension);
        if (!p || *p) continue;
        // A file of the cache's name that no longer holds what its name
        // promises is deleted once the lock is held: a start that is
        // running now may have it mapped.
        if (found && stamp.size == size && fileMagic(path.text()) == row.cacheMagic) {
            cache.swap(path);
        } else if (!broken.append(path.text())) {
            return false;
        }
    }
    if (!cache.empty()) return options.append(row.quiet) && appendOption(options, row.use, cache.text());

    int baseLength = base.length();
    // Only the start that holds the lock writes: two starts at once never
    // write one file, and a file is judged only once its writer has ended
    // (the assembler of a JDK 25 cache holds the lock too).
    if (!base.append(".lock") || !holdLock(base.text())) return base.length() > baseLength;
    for (int i = 0; i < broken.count(); ++i) deleteFile(broken.at(i));
    String part, conf, input;
    FileStamp stamp;
    if (!path.assign(base.text(), baseLength) || !part.assign(path.text()) || !part.append(".part") ||
        !conf.assign(path.text()) || !conf.append(".conf") || !input.assign(path.text()) || !input.append(".input")) {
        return false;
    }
    bool assembled = deleteFile(input.text());
    if (fileMagic(part.text()) == row.cacheMagic && fileStamp(part.text(), stamp) && stamp.size >> 32 == 0) {
        char digits[12];
        char* p = digits + sizeof digits - 1;
        *p = 0;
        unsigned int size = static_cast<unsigned int>(stamp.size);
        do {
            *--p = static_cast<char>('0' + size % 10);
        } while (size /= 10);
        *--p = '-';
        if (!path.append(p) || !path.append(row.extension)) return false;
        return !renameFile(part.text(), path.text()) ||
               (options.append(row.quiet) && appendOption(options, row.use, path.text()));
    }
    deleteFile(part.text());

    const char* const programPieces[] = {request.runtimeHome, "bin", separator, "java", programSuffix, 0};
    String program;
    if (!appendTexts(program, programPieces)) return false;
    if (row.assembled) {
        // A finished recording, not yet assembled: the runtime's java program
        // builds the cache in the background while this start goes on as
        // usual. A recording whose assembly failed is made anew.
        if (!assembled && fileMagic(conf.text()) == row.trainMagic) {
            StringList arguments;
            if (!arguments.append(program.text())) return false;
            for (int i = 0; i < options.count(); ++i) {
                if (!arguments.append(options.at(i), options.lengthAt(i))) return false;
            }
            if (!arguments.append(row.quiet) || !arguments.append(assembleOptions[0]) ||
                !appendOption(arguments, assembleOptions[1], input.text()) ||
                !appendOption(arguments, assembleOptions[2], part.text())) {
                return false;
            }
            if (renameFile(conf.text(), input.text())) startProgram(arguments);
            return true;
        }
        deleteFile(conf.text());
        if (!fileExists(program.text())) return true;
    }
    for (int i = 0; i < names.count(); ++i) {
        const char* other = keyOfName(names.at(i), prefix.text());
        if (other && !sameKey(other, key) && !sameKey(other, kept) && path.assign(base.text(), folderLength) &&
            path.append(names.at(i))) {
            deleteFile(path.text());
        }
    }
    if (!options.append(row.quiet)) return false;
    const char* const* option = row.train;
    for (; option[1]; ++option) {
        if (!options.append(*option)) return false;
    }
    return appendOption(options, *option, (row.assembled ? conf : part).text());
}

}  // namespace

bool cacheKey(const char* vmLibrary, const StringList& options, String& out) {
    Hash hash = 14695981039346656037ull;
    hashText(hash, vmLibrary, true);
    String entry;
    for (int i = 0; i < options.count(); ++i) {
        const char* option = options.at(i);
        hashText(hash, option, false);
        for (const char* start = afterPrefix(option, classPathOption); start;) {
            const char* end = start;
            while (*end && *end != pathListSeparator) end = nextChar(end);
            if (!entry.assign(start, static_cast<int>(end - start))) return false;
            if (end > start) hashText(hash, entry.text(), true);
            start = *end ? end + 1 : 0;
        }
    }
    char digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = "0123456789abcdef"[hash & 15];
    digits[16] = 0;
    return out.assign(digits);
}

bool addFastStartOptions(const FastStartRequest& request, StringList& options) {
    String release, key;
    VersionNumber version;
    if (!release.assign(request.runtimeHome) || !release.append("release")) return false;
    if (!readFileStart(release.text(), 1 << 16, release) || !releaseVersion(release.text(), version)) return true;
    for (int i = 0; i < options.count(); ++i) {
        for (const char* own : ownCacheOptions) {
            if (afterPrefix(options.at(i), own)) return true;
        }
    }
    bool openJ9 = namesOpenJ9(release.text());
    const CacheRow* row = cacheRows;
    while (row < cacheRows + sizeof cacheRows / sizeof cacheRows[0] && version.components[0] < row->major) ++row;
    // The VM splits a cache path at the class path's separator (a base and a
    // top archive), and OpenJ9 its settings at commas.
    if ((!openJ9 && row == cacheRows + sizeof cacheRows / sizeof cacheRows[0]) ||
        holdsChar(request.folder, pathListSeparator) || holdsChar(request.folder, ',') ||
        !makeFolders(request.folder)) {
        return true;
    }
    if (!cacheKey(request.vmLibrary, options, key)) return false;
    if (!openJ9) return chooseHotSpotOptions(request, *row, key.text(), options);
    // OpenJ9 keeps its cache itself, safe for starts at once, and tells a
    // stale class by itself.
    const char* const pieces[] = {"-Xshareclasses:name=", request.name, "-", key.text(), ",cacheDir=", request.folder,
                                 ",nonFatal,silent", 0};
    String option;
    return appendTexts(option, pieces) && options.append(option.text(), option.length());
}

bool addFastStart(const char* programPath, const String& folder, const FoundRuntime& runtime,
                  StringList& options) {
    const char* slash = findLastChar(programPath, folderSeparator);
    const char* start = slash ? slash + 1 : programPath;
    const char* dot = settingsDot(programPath);
    char separator[2] = {folderSeparator, 0};
    String name, cacheFolder;
    if (!name.assign(start, dot ? static_cast<int>(dot - start) : static_cast<int>(strlen(start)))) return false;
    const char* const pieces[] = {separator, name.text(), separator, "cache", 0};
    if (folder.empty() ? environmentVariable("LOCALAPPDATA", cacheFolder) && !appendTexts(cacheFolder, pieces)
                       : !cacheFolder.assign(folder.text())) {
        return false;
    }
    // A relative folder would be taken from wherever the program was started.
    const char* text = cacheFolder.text();
    if (text[0] != folderSeparator && (!text[0] || text[1] != ':')) return true;
    const char* last = findLastChar(text, folderSeparator);
    if (last && !last[1] && last > text + 2) cacheFolder.truncate(static_cast<int>(last - text));
    FastStartRequest request = {runtime.home.text(), runtime.vmLibrary.text(), text, name.text()};
    return addFastStartOptions(request, options);
}
