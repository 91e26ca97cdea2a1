// The splash screen: a borderless, topmost window that shows one bitmap,
// centred on the screen, while the Java runtime is found and started.
#pragma once

#include <windows.h>

struct JavaLauncher;

// Owns a GDI bitmap; deletes it with DeleteObject.
class BitmapHandle {
public:
    BitmapHandle() : handle_(0) {}
    ~BitmapHandle() { reset(0); }
    BitmapHandle(const BitmapHandle&) = delete;
    BitmapHandle& operator=(const BitmapHandle&) = delete;

    HBITMAP get() const { return handle_; }
    // Takes bitmap; the one held before is deleted unless it is the same.
    void reset(HBITMAP bitmap);

private:
    HBITMAP handle_;
};

class SplashScreen {
public:
    SplashScreen() : window_(0) {}
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // Loads the bitmap file and creates the (hidden) window at its size,
    // centred on the screen. Null when no window was created, which is also
    // the case when the bitmap cannot be loaded: without a bitmap there is
    // no size to give the window, and nothing to show in it.
    HWND create(const char* bitmapFile, bool shadow);
    HWND window() const { return window_; }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onPaint();
    LRESULT onEraseBackground();

    // Null until the window exists, and again after its final message.
    HWND window_;
    // Owned: deleted with the object, which destroySplashScreen deletes only
    // after the window.
    BitmapHandle bitmap_;
};

// Reads the splash settings and, when a bitmap is named, shows the splash
// window. False only when the settings file cannot be named.
bool showSplashScreen(JavaLauncher& launcher);
