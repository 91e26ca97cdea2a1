// What the Windows rooms of the platform layer share: an owner for a file
// handle, and the steps between the launcher's text and the system's UTF-16.
#pragma once

#include <windows.h>

#include "../text.h"

// Owns a file handle; INVALID_HANDLE_VALUE is none.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Hands the handle over to the caller; the owner holds none after.
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_;
};

// The UTF-16 text held in the bytes of a String.
inline const WCHAR* units(const String& text) { return reinterpret_cast<const WCHAR*>(text.text()); }

// text in UTF-16, with its terminating zero, in the bytes of out.
bool widen(const char* text, String& out);

// Converts count UTF-16 units to ANSI text in out, without best-fit
// look-alikes: a character outside the code page would otherwise come back as
// another one, and a path with it would name another file. out must not hold
// wide. False when memory runs out (out is then unchanged); or when a
// character has no exact counterpart, with the last system error
// outsideCodePage and, for showing, the text in out with the code page's
// default character for each such one.
bool narrowExactly(const WCHAR* wide, int count, String& out);
