// Locks that let one process at a time write the files they guard.
#pragma once

// A lock is a file of its own that nobody else may open while it is held.
// It is held until the process ends, however it ends, and then removed; a
// program that the process starts in the background with it (see
// startInBackground) holds it too, as long as that runs. Deliberately never
// let go of earlier: what it guards may be written as the process ends.
class ProcessLock {
public:
    ProcessLock() : handle_(0) {}
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Makes the file at path and takes the lock. False when another process
    // holds it, or when it cannot be made.
    bool take(const char* path);
    bool held() const { return handle_ != 0; }
    // The system's own handle of the lock, for the background programs.
    void* handle() const { return handle_; }

private:
    void* handle_;
};
