// GoogleTest's Notification for MinGW's win32 thread model, whose C++ library
// has no std::mutex or std::condition_variable to build GoogleTest's own.
// Included ahead of every GoogleTest source; GTEST_HAS_NOTIFICATION_ tells
// GoogleTest to use this one.
#pragma once

#include <windows.h>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : event_(CreateEventA(0, TRUE, FALSE, 0)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace internal
}  // namespace testing
