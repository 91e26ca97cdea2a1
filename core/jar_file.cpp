#include "jar_file.h"

#include "inflate.h"
#include "platform/paths.h"

namespace {

unsigned int read16(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | b[1] << 8;
}

unsigned int read32(const char* p) { return read16(p) | read16(p + 2) << 16; }

long long read64(const char* p) { return read32(p) | static_cast<long long>(read32(p + 4)) << 32; }

const unsigned int endSignature = 0x06054b50;
const unsigned int end64Signature = 0x06064b50;
const unsigned int locator64Signature = 0x07064b50;
const unsigned int recordSignature = 0x02014b50;
const unsigned int localSignature = 0x04034b50;
const int endSize = 22;
const int locator64Size = 20;
const int end64Size = 56;
const int recordSize = 46;
const int localSize = 30;
// The longest comment a zip file may end with.
const int commentLimit = 65535;
// A directory larger than this is taken for a broken one.
const int directoryLimit = 1 << 26;

// The end record's place in tail, the last bytes of the file: the last
// signature whose comment reaches exactly to the end. -1 when none.
int findEnd(const String& tail) {
    for (int at = tail.length() - endSize; at >= 0; --at) {
        if (read32(tail.text() + at) == endSignature && at + endSize + static_cast<int>(read16(tail.text() + at + 20)) ==
                                                            tail.length()) {
            return at;
        }
    }
    return -1;
}

bool sameName(const char* a, int length, const char* b) {
    for (int i = 0; i < length; ++i, ++b) {
        char x = a[i], y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (!y || x != y) return false;
    }
    return !*b;
}

int hexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                                       : -1;
}

// A relative URL of a Class-Path as a path from folder: %XX decoded, '/'
// the folder separator. False when it names no jar file that way.
bool urlPath(const char* url, int length, const String& folder, String& out) {
    if (!length || url[0] == '/' || url[length - 1] == '/' || !out.assign(folder.text())) return false;
    for (int i = 0; i < length; ++i) {
        char c = url[i];
        // A scheme, or a drive.
        if (c == ':' || c == '\\') return false;
        if (c == '%' && i + 2 < length && hexDigit(url[i + 1]) >= 0 && hexDigit(url[i + 2]) >= 0) {
            c = static_cast<char>(hexDigit(url[i + 1]) * 16 + hexDigit(url[i + 2]));
            i += 2;
        } else if (c == '/') {
            c = folderSeparator;
        }
        if (!out.append(c)) return false;
    }
    return true;
}

}  // namespace

bool readJarDirectory(const FileReader& jar, JarDirectory& out) {
    // Most jars end without a comment: the end record is the last bytes.
    // Else it is searched for in as many as a comment may take.
    long long size = jar.size();
    String tail;
    int end = -1;
    const int tails[] = {endSize, endSize + commentLimit};
    for (int wanted : tails) {
        int length = size < wanted ? static_cast<int>(size) : wanted;
        if (!jar.read(size - length, length, tail)) return false;
        end = findEnd(tail);
        if (end >= 0 || length == size) break;
    }
    if (end < 0) return false;
    long long endAt = size - tail.length() + end;
    long long directorySize = read32(tail.text() + end + 12);
    long long directoryOffset = read32(tail.text() + end + 16);
    long long directoryEnd = endAt;
    if (directorySize == 0xffffffff || directoryOffset == 0xffffffff) {
        // Zip64: the sizes are in a record of its own, before its locator.
        String record;
        long long recordAt = endAt - locator64Size - end64Size;
        if (recordAt < 0 || !jar.read(recordAt, end64Size + locator64Size, record) ||
            read32(record.text()) != end64Signature || read32(record.text() + end64Size) != locator64Signature) {
            return false;
        }
        directorySize = read64(record.text() + 40);
        directoryOffset = read64(record.text() + 48);
        directoryEnd = recordAt;
    }
    if (directorySize > directoryEnd || directorySize > directoryLimit) return false;
    long long directoryAt = directoryEnd - directorySize;
    out.shift = directoryAt - directoryOffset;
    int inTail = static_cast<int>(directoryAt - (size - tail.length()));
    if (inTail >= 0) return out.records.assign(tail.text() + inTail, static_cast<int>(directorySize));
    return jar.read(directoryAt, static_cast<int>(directorySize), out.records);
}

bool readJarEntry(const FileReader& jar, const JarDirectory& directory, const char* name, int limit, String& out) {
    const char* p = directory.records.text();
    const char* end = p + directory.records.length();
    while (end - p >= recordSize && read32(p) == recordSignature) {
        int nameLength = static_cast<int>(read16(p + 28));
        const char* next = p + recordSize + nameLength + read16(p + 30) + read16(p + 32);
        if (next > end) return false;
        if (!sameName(p + recordSize, nameLength, name)) {
            p = next;
            continue;
        }
        unsigned int method = read16(p + 10);
        long long packed = read32(p + 20);
        long long size = read32(p + 24);
        long long at = read32(p + 42) + directory.shift;
        // The local header, its name and extra field, and the data, in one
        // read where its extra field is as long as the directory's.
        long long wanted = localSize + nameLength + read16(p + 30) + packed;
        if (size > limit || packed > directoryLimit || at < 0 || at + localSize > jar.size()) return false;
        String local, data;
        if (!jar.read(at, static_cast<int>(at + wanted <= jar.size() ? wanted : jar.size() - at), local) ||
            read32(local.text()) != localSignature) {
            return false;
        }
        long long start = localSize + read16(local.text() + 26) + read16(local.text() + 28);
        if (start + packed <= local.length()) {
            if (!data.assign(local.text() + start, static_cast<int>(packed))) return false;
        } else if (!jar.read(at + start, static_cast<int>(packed), data)) {
            return false;
        }
        if (method == 0) {
            out.swap(data);
            return true;
        }
        String made;
        if (method != 8 || !inflate(reinterpret_cast<const unsigned char*>(data.text()), data.length(), limit, made)) {
            return false;
        }
        out.swap(made);
        return true;
    }
    return false;
}

bool manifestValue(const char* manifest, const char* name, String& out) {
    // Each line: "Name: value", or a continuation that starts with a space.
    // The main attributes end at the first empty line.
    for (const char* line = manifest; *line && *line != '\r' && *line != '\n';) {
        const char* end = line;
        while (*end && *end != '\r' && *end != '\n') ++end;
        const char* colon = line;
        while (colon < end && *colon != ':') ++colon;
        bool wanted = colon < end && colon[1] == ' ' && sameName(line, static_cast<int>(colon - line), name);
        if (wanted && !out.assign(colon + 2, static_cast<int>(end - colon - 2))) return false;
        for (;;) {
            line = end;
            if (*line == '\r') ++line;
            if (*line == '\n') ++line;
            if (*line != ' ') break;
            for (end = ++line; *end && *end != '\r' && *end != '\n'; ++end) {
            }
            if (wanted && !out.append(line, static_cast<int>(end - line))) return false;
        }
        if (wanted) return true;
    }
    return false;
}

bool appendManifestClassPath(const char* jarPath, const char* manifest, StringList& paths) {
    String value, folder, path;
    if (!manifestValue(manifest, "Class-Path", value)) return true;
    const char* slash = findLastChar(jarPath, folderSeparator);
    if (slash && !folder.assign(jarPath, static_cast<int>(slash - jarPath) + 1)) return false;
    for (const char* p = value.text(); *p;) {
        while (*p == ' ') ++p;
        const char* end = p;
        while (*end && *end != ' ') ++end;
        if (end > p && urlPath(p, static_cast<int>(end - p), folder, path) && !paths.append(path.text())) {
            return false;
        }
        p = end;
    }
    return true;
}
