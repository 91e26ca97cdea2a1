// Jars, read as the Java VM reads them: the directory of entries at the end
// of the zip file, an entry's bytes, and the values of the manifest.
#pragma once

#include "platform/file_io.h"
#include "text.h"

// The central directory of a zip file: a record for each entry, with its
// name, CRC-32, sizes and where its data starts.
struct JarDirectory {
    String records;
    // What to add to the offsets in the records: the bytes, such as a
    // script, that stand before the zip file's own start.
    long long shift;

    JarDirectory() : shift(0) {}
};

// Reads the central directory from the end of the open file. False when it
// is no zip file, or is cut short, or memory runs out.
bool readJarDirectory(const FileReader& jar, JarDirectory& out);

// The bytes of the entry of that name (ASCII letters in any case), stored
// or deflated, of at most limit bytes. False when there is none, or it
// cannot be read whole.
bool readJarEntry(const FileReader& jar, const JarDirectory& directory, const char* name, int limit, String& out);

// The value of a manifest's main attribute, its continuation lines joined.
// False when the manifest has none, or memory runs out.
bool manifestValue(const char* manifest, const char* name, String& out);

// The jars that a manifest's Class-Path names, appended as paths: each
// relative URL decoded and taken from the folder of the jar at jarPath.
// Folders and URLs of a scheme or from a root are left out. False when
// memory runs out.
bool appendManifestClassPath(const char* jarPath, const char* manifest, StringList& paths);
