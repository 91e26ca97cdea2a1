// The splash screen: a borderless, topmost window that shows one picture,
// centred on the screen, while the Java VM starts and until the program shows
// a window. A PNG picture is drawn with its transparency over what lies
// behind it (a layered window).
//
// The window lives on a thread of its own, which services it with a message
// loop: the launcher's first thread waits for the thread that runs the Java
// program's main, with no message loop, for as long as main runs, and a
// window left unserviced stops repainting and is marked as not responding.
#pragma once

#include <windows.h>

struct SettingsFile;

// Owns one handle, or none (null), and releases it with Release (which may
// take a more general handle type, as DeleteObject does).
template <typename Handle, typename Released, BOOL(WINAPI* Release)(Released)>
class OwnedHandle {
public:
    OwnedHandle() : handle_(0) {}
    ~OwnedHandle() { reset(0); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    Handle get() const { return handle_; }
    // Takes handle; the one held before is released unless it is the same.
    void reset(Handle handle) {
        if (handle_ && handle_ != handle) Release(handle_);
        handle_ = handle;
    }

private:
    Handle handle_;
};

// A thread or an event; a GDI bitmap.
typedef OwnedHandle<HANDLE, HANDLE, CloseHandle> KernelHandle;
typedef OwnedHandle<HBITMAP, HGDIOBJ, DeleteObject> BitmapHandle;

class SplashScreen {
public:
    SplashScreen() : window_(0), shownWindow_(0), bitmapFile_(0), shadow_(false), translucent_(false), threadId_(0) {}
    // Ends the splash thread, which takes its window with it.
    ~SplashScreen() { stop(); }
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // Starts the splash thread and waits until it shows the window or has
    // given up. Returns the shown window, or null when there is none: the
    // picture cannot be loaded, the window cannot be made, or the thread
    // cannot start.
    HWND start(const char* bitmapFile, bool shadow);
    // Asks the splash thread to end and waits for it. Safe when it never
    // started, and safe twice.
    void stop();

private:
    static DWORD WINAPI threadMain(void* self);
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Loads the picture (see splash_picture.h) and creates the (hidden)
    // window at its size, centred on the screen. Null when no window was
    // created, which is also the case when the picture cannot be loaded:
    // without one there is no size to give the window, and nothing to show
    // in it.
    HWND create(const char* bitmapFile, bool shadow);
    bool showTranslucent(HWND window, int left, int top, int width, int height);
    LRESULT onPaint();
    LRESULT onEraseBackground();
    void onTimer();

    // The splash thread's own: null until the window exists, and again
    // after its final message.
    HWND window_;
    // Handed from the splash thread to start() before the ready event.
    HWND shownWindow_;
    // Valid while start() runs; the splash thread reads them.
    const char* bitmapFile_;
    bool shadow_;
    // A picture with transparency, shown by a layered window: the system
    // draws it, and WM_PAINT has nothing to draw.
    bool translucent_;
    KernelHandle thread_;
    DWORD threadId_;
    KernelHandle ready_;
    // Deleted with the object, which is only after its thread has ended.
    BitmapHandle bitmap_;
};

// Waits until one of the handles is signalled, letting through the messages
// that other threads send to this one meanwhile: a thread that waits in
// SendMessage for this one would otherwise wait for ever.
void waitLettingSentMessagesThrough(const HANDLE* handles, DWORD count);

// Reads the splash settings and, when a bitmap is named, starts the splash
// screen and sets window to its window, which stays null when none could be
// shown. Null when no bitmap is named, or memory runs out.
SplashScreen* showSplashScreen(const SettingsFile& settings, HWND& window);

// Ends a splash screen that showSplashScreen started, with its window; safe
// with null.
void deleteSplashScreen(SplashScreen* splash);
