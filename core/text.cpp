#include "text.h"

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>

const char* nextChar(const char* p) {
    if (*p == 0) return p;
    if (isLeadByte(static_cast<unsigned char>(*p)) && p[1] != 0) return p + 2;
    return p + 1;
}

const char* findLastChar(const char* text, char c) {
    const char* found = 0;
    for (const char* p = text; *p; p = nextChar(p)) {
        if (*p == c) found = p;
    }
    return found;
}

const char* textAfter(const char* text, const char* start) {
    for (; *start; ++text, ++start) {
        if (*text != *start) return 0;
    }
    return text;
}

const char emptyText[1] = "";

String::~String() {
    if (capacity_) free(data_);
}

bool String::equals(const char* other) const {
    const char* p = data_;
    while (*p && *p == *other) ++p, ++other;
    return *p == *other;
}

bool String::reserve(int capacity) {
    if (capacity < 0) return false;
    if (capacity <= capacity_ && capacity_) return true;
    // Doubling past INT_MAX would wrap; the request itself still fits.
    int grown = capacity_ > INT_MAX / 2 ? INT_MAX : capacity_ * 2;
    if (grown < capacity) grown = capacity;
    if (grown < 15) grown = 15;
    char* bigger = static_cast<char*>(realloc(capacity_ ? data_ : 0, static_cast<size_t>(grown) + 1));
    if (!bigger) return false;
    if (!capacity_) bigger[0] = 0;
    data_ = bigger;
    capacity_ = grown;
    return true;
}

void String::setLength(int count) {
    length_ = count;
    if (capacity_) data_[count] = 0;
}

bool String::assign(const char* source) { return assign(source, static_cast<int>(strlen(source))); }

bool String::assign(const char* source, int count) {
    if (!reserve(count)) return false;
    memmove(data_, source, static_cast<size_t>(count));
    setLength(count);
    return true;
}

bool String::append(const char* source) { return append(source, static_cast<int>(strlen(source))); }

bool String::append(const char* source, int count) {
    if (count < 0 || count > INT_MAX - length_) return false;
    if (count == 0) return reserve(length_);
    if (!reserve(length_ + count)) return false;
    memmove(data_ + length_, source, static_cast<size_t>(count));
    setLength(length_ + count);
    return true;
}

void String::clear() {
    if (capacity_) free(data_);
    data_ = const_cast<char*>(emptyText);
    length_ = 0;
    capacity_ = 0;
}

char* String::release() {
    char* text = capacity_ ? data_ : 0;
    data_ = const_cast<char*>(emptyText);
    length_ = 0;
    capacity_ = 0;
    return text;
}

void String::swap(String& other) {
    char* d = data_; data_ = other.data_; other.data_ = d;
    int l = length_; length_ = other.length_; other.length_ = l;
    int c = capacity_; capacity_ = other.capacity_; other.capacity_ = c;
}

bool StringList::append(const char* text) { return append(text, static_cast<int>(strlen(text))); }

bool StringList::append(const char* text, int length) {
    if (count_ == capacity_) {
        // Neither the count nor the byte size of the array may wrap.
        if (capacity_ > INT_MAX / 2 || static_cast<size_t>(capacity_) * 2 > SIZE_MAX / sizeof(String)) return false;
        int grown = capacity_ ? capacity_ * 2 : 8;
        String* bigger = static_cast<String*>(realloc(static_cast<void*>(items_), sizeof(String) * static_cast<size_t>(grown)));
        if (!bigger) return false;
        // A String holds only a pointer and two counts, so moving its bytes is a move.
        items_ = bigger;
        capacity_ = grown;
    }
    String* item = new (&items_[count_]) String;
    if (!item->assign(text, length)) {
        item->~String();
        return false;
    }
    ++count_;
    return true;
}

int StringList::find(const char* text) const {
    for (int i = 0; i < count_; ++i) {
        if (items_[i].equals(text)) return i;
    }
    return -1;
}

void StringList::removeAt(int index) {
    if (index < 0 || index >= count_) return;
    items_[index].~String();
    memmove(static_cast<void*>(&items_[index]), &items_[index + 1], sizeof(String) * static_cast<size_t>(count_ - index - 1));
    --count_;
}

void StringList::sort(bool (*before)(const char* a, const char* b)) {
    // By insertion: lists are short, and a String's bytes move as a whole.
    for (int i = 1; i < count_; ++i) {
        for (int j = i; j > 0 && before(items_[j].text(), items_[j - 1].text()); --j) {
            items_[j].swap(items_[j - 1]);
        }
    }
}

void StringList::swap(StringList& other) {
    String* items = items_; items_ = other.items_; other.items_ = items;
    int c = count_; count_ = other.count_; other.count_ = c;
    c = capacity_; capacity_ = other.capacity_; other.capacity_ = c;
}

void StringList::clear() {
    for (int i = 0; i < count_; ++i) items_[i].~String();
    free(items_);
    items_ = 0;
    count_ = 0;
    capacity_ = 0;
}

bool nextEntry(const char*& cursor, char separator, String& entry) {
    const char* end = cursor;
    while (*end && *end != separator) end = nextChar(end);
    if (!entry.assign(cursor, static_cast<int>(end - cursor))) return false;
    cursor = *end ? end + 1 : 0;
    return true;
}

bool directoryOfPath(const char* path, String& out) {
    const char* slash = findLastChar(path, '\\');
    if (!slash) return true;
    return out.assign(path, static_cast<int>(slash - path) + 1);
}
