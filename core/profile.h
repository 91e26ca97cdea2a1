// Settings files read the way the system's profile reader reads them
// (GetPrivateProfileString), from their bytes: the file is read once, and
// every value is looked up in the text in memory.
#pragma once

#include "text.h"

// The largest settings file, in bytes: room for a value of the largest
// length (largestSettingValue) in any encoding, three bytes a character.
const int largestSettingsFile = 1 << 26;

// The longest value that is read, in UTF-16 units; a longer one is refused
// rather than read in part.
const int largestSettingValue = (1 << 24) - 2;

// Decodes the bytes of a settings file into UTF-16 units, kept in out's
// bytes (two a unit, in the machine's order; out.length() / 2 units):
//  - UTF-16 little- or big-endian with a byte order mark;
//  - UTF-8 with a byte order mark;
//  - UTF-8 without one when the bytes are valid UTF-8 and hold at least one
//    byte above 0x7F;
//  - else the ANSI code page.
// An odd last byte of UTF-16 is dropped; UTF-8 is decoded by the system
// (utf8ToUtf16), so that invalid bytes after a mark read as its profile
// reader reads them. False when memory runs out, or length is above
// largestSettingsFile.
bool decodeSettingsText(const char* bytes, int length, String& out);

// A text: count UTF-16 units from units (none when count is 0).
struct ProfileValue {
    const unsigned short* units;
    int count;
};

// The units of text that decodeSettingsText made; never null, and never read
// past text.length() / 2 units.
const unsigned short* profileUnits(const String& text);

// The next line at or after next, before end, that holds more than blanks (tab
// to CR, ^Z and space), in line without the blanks around it; next then
// points past its line end (a run of CR and LF). False when none is left.
bool nextProfileLine(const unsigned short*& next, const unsigned short* end, ProfileValue& line);

// The value of key in the first section named section, as the profile reader
// gives it, in count units of text; empty when the section or the key is not
// there. section and key are ASCII names, matched without regard to case.
// With keepQuotes, a value that starts and ends with '"' keeps its quotes,
// which the reader takes off, unless it is "" alone.
//
// The rules: lines end at CR and LF; blanks (tab to CR, ^Z and space) around
// a line, a name and a value are not part of it; "[name]" opens a section
// (up to the line's last ']', blanks around the name taken off; a line with
// none is a key line); "name=value"
// is a key, a line without '=' a key without a value; a name or value ends
// at a zero unit; the first key of a name wins, and only the first section
// of a name is read; quotes (' or ") around a whole value of two or more
// characters are taken off. A ';' line is a key that no name matches.
ProfileValue findProfileValue(const unsigned short* text, int count, const char* section, const char* key,
                              bool keepQuotes);
