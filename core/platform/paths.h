// Paths: naming a file or folder in the code page, and finding a file as the
// system's search for a name does.
#pragma once

#include "../text.h"

// Narrows length units of a path in UTF-16 to the ANSI code page: exactly
// when the code page holds it; else by the short (8.3) form of its longest
// existing folder and the rest as written, which also names a file still to
// be made; else by the short form of the whole path. A short name is ASCII
// and names the same file or folder; volumes keep them unless short names
// are switched off on them. Each path shortened is traced with its short
// form. False when memory runs out, or when no narrow text names the path
// (the last system error is then outsideCodePage, and out holds the path for
// showing, with the code page's default character for each one it lacks).
bool narrowPath(const unsigned short* path, int length, String& out);

// Narrows length units of the path of an existing file: its folder as
// narrowPath does, its name exactly or, when the code page cannot hold it,
// by the file's own short (8.3) name. False as narrowPath.
bool narrowFilePath(const unsigned short* path, int length, String& out);

// True when the code page holds the long form of the existing path (the
// names of its folders as written, not their short forms). False when it
// does not, with the long form in shown, for showing (the code page's
// default character for each that it lacks); and when the path cannot be
// read, with shown empty.
bool longFormFits(const char* path, String& shown);

// Paths separated by ';' in length units of UTF-16, each narrowed as
// narrowPath does. False as narrowPath.
bool narrowPaths(const unsigned short* value, int length, String& out);

// How this system writes paths: between folders, between the entries of a
// class path, and at the end of a program's file name.
extern const char folderSeparator;
extern const char pathListSeparator;
extern const char programSuffix[];

// Finds a file as the system's search for a name does (SearchPath): a
// relative name in the program's folder first, then in the current folder.
// True when one is found whose path fits in size bytes; it is then in buffer.
bool searchFile(const char* name, char* buffer, int size);
