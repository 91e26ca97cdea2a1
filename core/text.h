// Owned narrow strings and string lists.
//
// All launcher text is held in the system's ANSI code page. Scans step by
// characters of that code page (see nextChar), so the trail byte of a
// double-byte character is never mistaken for '.', '\\', '"' or a space.
//
// Every operation that allocates returns false when memory runs out and then
// leaves its object as it was.
#pragma once

#include <stddef.h>

// True when the byte begins a double-byte character of the ANSI code page.
// Supplied by the platform layer (and by the native tests).
bool isLeadByte(unsigned char byte);

// The position of the character after the one at p; never steps past the
// terminating zero.
const char* nextChar(const char* p);

// Last occurrence of c in text scanning by characters, or null.
const char* findLastChar(const char* text, char c);

// The part of text after start, or null when text does not begin with it.
const char* textAfter(const char* text, const char* start);

class String;

// Takes the entry of a list at cursor, up to separator (by characters), into
// entry, and moves cursor past it: to null after the last entry. False when
// memory runs out.
bool nextEntry(const char*& cursor, char separator, String& entry);

// The folder of path up to and including its last backslash; out is left as
// it was when the path holds none.
bool directoryOfPath(const char* path, String& out);

// The text of every String that holds no storage of its own.
extern const char emptyText[1];

class String {
public:
    String() : data_(const_cast<char*>(emptyText)), length_(0), capacity_(0) {}
    ~String();
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    // Never null: an empty string gives "".
    const char* text() const { return data_; }
    // Writable once reserve has returned true.
    char* data() { return data_; }
    int length() const { return length_; }
    bool empty() const { return length_ == 0; }
    bool equals(const char* other) const;

    bool assign(const char* source);
    bool assign(const char* source, int count);
    bool append(const char* source);
    bool append(const char* source, int count);
    bool append(char c) { return append(&c, 1); }
    // Makes room for at least capacity characters besides the terminator.
    bool reserve(int capacity);
    // Sets the length after the caller wrote into data(); count <= capacity.
    void setLength(int count);
    void truncate(int count) { if (count < length_) setLength(count); }
    void clear();
    void swap(String& other);
    // Hands the text's storage to the caller, who owns it from now on, and
    // leaves the string empty. Null when the string holds no storage.
    char* release();

private:
    // emptyText until storage is allocated; capacity_ is 0 exactly then.
    char* data_;
    int length_;
    int capacity_;
};

class StringList {
public:
    StringList() : items_(0), count_(0), capacity_(0) {}
    ~StringList() { clear(); }
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    int count() const { return count_; }
    const char* at(int index) const { return items_[index].text(); }
    int lengthAt(int index) const { return items_[index].length(); }

    bool append(const char* text);
    bool append(const char* text, int length);
    // Index of the first entry equal to text (whole entry, case-sensitive), or -1.
    int find(const char* text) const;
    void removeAt(int index);
    // Orders the entries so that before(a, b) holds for no entry b ahead of
    // an entry a; entries that are equal keep their order.
    void sort(bool (*before)(const char* a, const char* b));
    void clear();
    void swap(StringList& other);

private:
    String* items_;
    int count_;
    int capacity_;
};
