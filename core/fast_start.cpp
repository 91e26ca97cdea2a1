#include "fast_start.h"

#include "format.h"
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

// The "aot" log tag exists from JDK 24 on; an older VM refuses to start when
// it is named.
const char quietCds[] = "-Xlog:cds*=off";
const char quietAot[] = "-Xlog:aot*=off,cds*=off";

const unsigned int dynamicMagic = 0xf00baba8u;
const CacheRow cacheRows[] = {
    {25, quietAot, recordOptions, 0xcafea07cu, 0xf00baba2u, "-XX:AOTCache=", ".aot", true},
    {24, quietAot, autoArchiveOptions, dynamicMagic, dynamicMagic, "-XX:SharedArchiveFile=", ".jsa", false},
    {19, quietCds, autoArchiveOptions, dynamicMagic, dynamicMagic, "-XX:SharedArchiveFile=", ".jsa", false},
    {13, quietCds, archiveAtExitOptions, dynamicMagic, dynamicMagic, "-XX:SharedArchiveFile=", ".jsa", false},
};

// The assembly of a JDK 25 cache, followed by the training file and the cache.
const char* const assembleOptions[] = {"-XX:AOTMode=create", "-XX:AOTConfiguration=", "-XX:AOTCache="};

// Options with which the user keeps a cache of his own: fast start then
// stays out of the way.
const char* const ownCacheOptions[] = {"-Xshare", "-XX:SharedArchiveFile", "-XX:ArchiveClassesAtExit",
                                       "-XX:+AutoCreateSharedArchive", "-XX:AOT"};

const char classPathOption[] = "-Djava.class.path=";

const char* afterPrefix(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        if (*text != *prefix) return 0;
    }
    return text;
}

int textLength(const char* text) {
    int length = 0;
    while (text[length]) ++length;
    return length;
}

bool holdsChar(const char* text, char c) {
    for (const char* p = text; *p; p = nextChar(p)) {
        if (*p == c) return true;
    }
    return false;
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

// The terminator too, so that "ab" "c" and "a" "bc" differ.
void hashText(Hash& hash, const char* text) { hashBytes(hash, text, textLength(text) + 1); }

void hashFile(Hash& hash, const char* path) {
    hashText(hash, path);
    FileStamp stamp = {0, 0, false};
    if (fileStamp(path, stamp) && !stamp.folder) {
        hashBytes(hash, &stamp.size, sizeof stamp.size);
        hashBytes(hash, &stamp.time, sizeof stamp.time);
    }
}

// The value of the release file's line "KEY=" names OpenJ9, in any case.
bool namesOpenJ9(const char* release) {
    static const char* const keys[] = {"JVM_VARIANT=", "IMPLEMENTOR="};
    for (const char* line = release; *line;) {
        const char* end = line;
        while (*end && *end != '\n') ++end;
        for (const char* key : keys) {
            const char* value = afterPrefix(line, key);
            for (const char* p = value; p && p + 6 <= end; ++p) {
                static const char name[] = "openj9";
                int i = 0;
                while (i < 6 && (p[i] | 0x20) == name[i]) ++i;
                if (i == 6) return true;
            }
        }
        line = *end ? end + 1 : end;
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

// Makes folder and every missing folder above it.
bool makeFolders(const String& folder) {
    FileStamp stamp;
    if (fileStamp(folder.text(), stamp)) return stamp.folder;
    String part;
    for (const char* p = nextChar(folder.text()); *p; p = nextChar(p)) {
        if (*p == folderSeparator && part.assign(folder.text(), static_cast<int>(p - folder.text()))) {
            makeFolder(part.text());
        }
    }
    return makeFolder(folder.text()) && fileStamp(folder.text(), stamp) && stamp.folder;
}

bool join(String& out, const char* a, const char* b, const char* c = "") {
    return out.assign(a) && out.append(b) && out.append(c);
}

// The files of one cache key, all beside each other in the folder:
// <name>-<key>.lock, .part (a training file or an assembled cache, until it
// is checked), .conf and .input (JDK 25's recording, before and during its
// assembly) and <name>-<key>-<size><extension>, the checked cache. The size
// in the name tells a cache that was cut short later: JDK 17 crashes on one.
struct CacheFiles {
    String folder;  // with its trailing separator
    String base;    // the folder, the name and the key
    String lock, part, conf, input;
};

bool nameFiles(const FastStartRequest& request, const char* key, CacheFiles& files) {
    char separator[2] = {folderSeparator, 0};
    return join(files.folder, request.folder, separator) &&
           join(files.base, files.folder.text(), request.name, "-") && files.base.append(key) &&
           join(files.lock, files.base.text(), ".lock") && join(files.part, files.base.text(), ".part") &&
           join(files.conf, files.base.text(), ".conf") && join(files.input, files.base.text(), ".input");
}

// Finds the checked cache; a file of its name that no longer holds what its
// name promises is deleted once the lock is held (it may be mapped by a
// start that is running now). False only when memory runs out.
bool findCache(const FastStartRequest& request, const CacheRow& row, const CacheFiles& files, const char* key,
               String& cache, StringList& broken) {
    String prefix;
    StringList names;
    if (!join(prefix, request.name, "-", key) || !prefix.append("-") ||
        !listFolder(request.folder, prefix.text(), names)) {
        return false;
    }
    for (int i = 0; i < names.count(); ++i) {
        const char* p = names.at(i) + prefix.length();
        long long size = 0;
        for (; *p >= '0' && *p <= '9'; ++p) size = size * 10 + (*p - '0');
        const char* rest = afterPrefix(p, row.extension);
        String path;
        FileStamp stamp;
        if (!rest || *rest) continue;
        if (!join(path, files.folder.text(), names.at(i))) return false;
        if (fileStamp(path.text(), stamp) && !stamp.folder && stamp.size == size &&
            fileMagic(path.text()) == row.cacheMagic) {
            cache.swap(path);
            return true;
        }
        if (!broken.append(path.text())) return false;
    }
    return true;
}

// The key in the name of one of the program's cache files, or null.
const char* keyOfName(const char* name, int prefixLength) {
    const char* key = name + prefixLength;
    for (int i = 0; i < 16; ++i) {
        char c = key[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
    }
    return key[16] == '.' || key[16] == '-' ? key : 0;
}

bool sameKey(const char* a, const char* b) {
    for (int i = 0; i < 16; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Deletes the caches of the program's other keys but the newest one: a
// cache for the previous jars or runtime stays, should they come back.
bool pruneCaches(const FastStartRequest& request, const CacheFiles& files, const char* key) {
    String prefix;
    StringList names;
    if (!join(prefix, request.name, "-") || !listFolder(request.folder, prefix.text(), names)) return false;
    const char* kept = key;
    long long newest = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < names.count(); ++i) {
            const char* other = keyOfName(names.at(i), prefix.length());
            String path;
            FileStamp stamp;
            if (!other || sameKey(other, key)) continue;
            if (!join(path, files.folder.text(), names.at(i))) return false;
            if (pass == 1) {
                if (!sameKey(other, kept)) deleteFile(path.text());
            } else if (fileStamp(path.text(), stamp) && (kept == key || stamp.time > newest)) {
                kept = other;
                newest = stamp.time;
            }
        }
    }
    return true;
}

bool appendJoined(StringList& list, const char* a, const char* b) {
    String option;
    return join(option, a, b) && list.append(option.text(), option.length());
}

// The options for a HotSpot runtime of that row, in added. False only when
// memory runs out.
bool chooseHotSpotOptions(const FastStartRequest& request, const CacheRow& row, const char* key,
                          const StringList& options, StringList& added) {
    CacheFiles files;
    String cache;
    StringList broken;
    if (!nameFiles(request, key, files) || !findCache(request, row, files, key, cache, broken)) return false;
    if (!cache.empty()) return added.append(row.quiet) && appendJoined(added, row.use, cache.text());
    // Only the start that holds the lock writes: two starts at once never
    // write one file, and a file is judged only once its writer has ended
    // (the assembler of a JDK 25 cache holds the lock too).
    if (!holdLock(files.lock.text())) return true;
    for (int i = 0; i < broken.count(); ++i) deleteFile(broken.at(i));
    bool assembled = deleteFile(files.input.text());
    FileStamp stamp;
    if (fileMagic(files.part.text()) == row.cacheMagic && fileStamp(files.part.text(), stamp) &&
        stamp.size <= 0x7fffffff) {
        String size;
        if (!formatMessage(size, "-%d", "", static_cast<int>(stamp.size)) ||
            !join(cache, files.base.text(), size.text(), row.extension)) {
            return false;
        }
        deleteFile(files.conf.text());
        return !renameFile(files.part.text(), cache.text()) ||
               (added.append(row.quiet) && appendJoined(added, row.use, cache.text()));
    }
    deleteFile(files.part.text());

    String program;
    char separator[2] = {folderSeparator, 0};
    if (!join(program, request.runtimeHome, "bin", separator) || !program.append("java") ||
        !program.append(programSuffix)) {
        return false;
    }
    if (row.assembled) {
        // A finished recording, not yet assembled: the runtime's java program
        // builds the cache in the background while this start goes on as
        // usual. A recording whose assembly failed is made anew.
        if (!assembled && fileMagic(files.conf.text()) == row.trainMagic) {
            StringList arguments;
            if (!arguments.append(program.text())) return false;
            for (int i = 0; i < options.count(); ++i) {
                if (!arguments.append(options.at(i), options.lengthAt(i))) return false;
            }
            if (!arguments.append(row.quiet) || !arguments.append(assembleOptions[0]) ||
                !appendJoined(arguments, assembleOptions[1], files.input.text()) ||
                !appendJoined(arguments, assembleOptions[2], files.part.text())) {
                return false;
            }
            if (renameFile(files.conf.text(), files.input.text())) startProgram(arguments);
            return true;
        }
        deleteFile(files.conf.text());
        if (!fileExists(program.text())) return true;
    }
    if (!pruneCaches(request, files, key) || !added.append(row.quiet)) return false;
    const char* const* option = row.train;
    for (; option[1]; ++option) {
        if (!added.append(*option)) return false;
    }
    return appendJoined(added, *option, (row.assembled ? files.conf : files.part).text());
}

}  // namespace

bool cacheKey(const char* vmLibrary, const StringList& options, String& out) {
    Hash hash = 14695981039346656037ull;
    hashFile(hash, vmLibrary);
    String entry;
    for (int i = 0; i < options.count(); ++i) {
        const char* option = options.at(i);
        hashText(hash, option);
        const char* classPath = afterPrefix(option, classPathOption);
        for (const char* start = classPath; start;) {
            const char* end = start;
            while (*end && *end != pathListSeparator) end = nextChar(end);
            if (end > start) {
                if (!entry.assign(start, static_cast<int>(end - start))) return false;
                hashFile(hash, entry.text());
            }
            start = *end ? end + 1 : 0;
        }
    }
    char digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = "0123456789abcdef"[hash & 15];
    digits[16] = 0;
    return out.assign(digits);
}

bool addFastStartOptions(const FastStartRequest& request, StringList& options) {
    String path, release;
    VersionNumber version;
    if (!join(path, request.runtimeHome, "release")) return false;
    if (!readFileStart(path.text(), 1 << 16, release) || !releaseVersion(release.text(), version)) return true;
    for (int i = 0; i < options.count(); ++i) {
        for (const char* own : ownCacheOptions) {
            if (afterPrefix(options.at(i), own)) return true;
        }
    }
    bool openJ9 = namesOpenJ9(release.text());
    const CacheRow* row = 0;
    for (const CacheRow& candidate : cacheRows) {
        if (!row && version.components[0] >= candidate.major) row = &candidate;
    }
    // The VM splits a cache path at the class path's separator (a base and a
    // top archive), and OpenJ9 its settings at commas.
    String folder, key;
    if ((!openJ9 && !row) || holdsChar(request.folder, pathListSeparator) || holdsChar(request.folder, ',')) {
        return true;
    }
    if (!folder.assign(request.folder)) return false;
    if (!makeFolders(folder)) return true;
    if (!cacheKey(request.vmLibrary, options, key)) return false;

    StringList added;
    if (openJ9) {
        // OpenJ9 keeps its cache itself, safe for starts at once, and tells
        // a stale class by itself.
        String option;
        if (!join(option, "-Xshareclasses:name=", request.name, "-") || !option.append(key.text()) ||
            !option.append(",cacheDir=") || !option.append(request.folder) || !option.append(",nonFatal,silent") ||
            !added.append(option.text(), option.length())) {
            return false;
        }
    } else if (!chooseHotSpotOptions(request, *row, key.text(), options, added)) {
        return false;
    }
    if (added.count() == 0) return true;
    StringList all;
    for (int list = 0; list < 2; ++list) {
        const StringList& from = list ? added : options;
        for (int i = 0; i < from.count(); ++i) {
            if (!all.append(from.at(i), from.lengthAt(i))) return false;
        }
    }
    options.swap(all);
    return true;
}

bool addFastStart(const char* programPath, const String& folder, const FoundRuntime& runtime,
                  StringList& options) {
    const char* slash = findLastChar(programPath, folderSeparator);
    const char* start = slash ? slash + 1 : programPath;
    const char* dot = settingsDot(programPath);
    String name, cacheFolder;
    char separator[2] = {folderSeparator, 0};
    if (!name.assign(start, dot ? static_cast<int>(dot - start) : textLength(start))) return false;
    if (folder.empty()) {
        if (!environmentVariable("LOCALAPPDATA", cacheFolder)) return true;
        if (!cacheFolder.append(separator) || !cacheFolder.append(name.text()) || !cacheFolder.append(separator) ||
            !cacheFolder.append("cache")) {
            return false;
        }
    } else if (!cacheFolder.assign(folder.text())) {
        return false;
    }
    // A relative folder would be taken from wherever the program was started.
    const char* text = cacheFolder.text();
    if (text[0] != folderSeparator && (text[0] == 0 || text[1] != ':')) return true;
    const char* last = findLastChar(text, folderSeparator);
    if (last && last[1] == 0 && last > text + 2) cacheFolder.truncate(static_cast<int>(last - text));
    FastStartRequest request = {runtime.home.text(), runtime.vmLibrary.text(), cacheFolder.text(), name.text()};
    return addFastStartOptions(request, options);
}
