#include "splash_screen.h"

#include <stdlib.h>

#include <new>

#include "module_state.h"
#include "platform.h"
#include "settings.h"
#include "splash_picture.h"
#include "trace.h"

namespace {

const char splashClassName[] = "SplashScreenWindow";

// How often the splash thread looks for a window of the Java program. Windows
// announces shown windows to a WinEvent hook, but Wine does not, so the splash
// thread looks for itself; a twentieth of a second is too short to notice.
const UINT lookInterval = 50;
const UINT_PTR lookTimer = 1;

// BeginPaint and EndPaint around one WM_PAINT.
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window) { context_ = BeginPaint(window, &paint_); }
    ~PaintScope() { EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    HDC context() const { return context_; }

private:
    HWND window_;
    HDC context_;
    PAINTSTRUCT paint_;
};

// A memory device context with one bitmap selected into it; the object it
// displaced is selected back before the context is deleted.
class MemoryContext {
public:
    MemoryContext(HDC compatibleWith, HBITMAP bitmap) : context_(CreateCompatibleDC(compatibleWith)), kept_(0) {
        if (context_) kept_ = SelectObject(context_, bitmap);
    }
    ~MemoryContext() {
        if (!context_) return;
        SelectObject(context_, kept_);
        DeleteDC(context_);
    }
    MemoryContext(const MemoryContext&) = delete;
    MemoryContext& operator=(const MemoryContext&) = delete;

    HDC get() const { return context_; }

private:
    HDC context_;
    HGDIOBJ kept_;
};

bool bitmapSize(HBITMAP bitmap, int& width, int& height) {
    BITMAP info;
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return false;
    width = info.bmWidth;
    height = info.bmHeight;
    return true;
}

struct WindowSearch {
    HWND splash;
    DWORD process;
    bool found;
};

// A visible top-level window of this process that is neither the splash
// window nor owned by it, as the launcher's own error boxes are: the Java
// program has shown a window (or a dialog) of its own.
BOOL CALLBACK findProgramWindow(HWND window, LPARAM parameter) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search.process || window == search.splash || !IsWindowVisible(window) ||
        GetWindow(window, GW_OWNER) == search.splash) {
        return TRUE;
    }
    search.found = true;
    return FALSE;
}

}  // namespace

void waitLettingSentMessagesThrough(const HANDLE* handles, DWORD count) {
    while (MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + count) {
        MSG message;
        PeekMessageA(&message, 0, 0, 0, PM_NOREMOVE);
    }
}

HWND SplashScreen::create(const char* bitmapFile, bool shadow) {
    ModuleState& module = moduleState();
    if (!loadSplashPicture(bitmapFile, bitmap_, translucent_)) return 0;
    // A picture with transparency brings its own shadow, if any.
    if (translucent_) shadow = false;

    WNDCLASSEXA windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS | CS_SAVEBITS | CS_DROPSHADOW;
    if (!shadow) windowClass.style &= ~CS_DROPSHADOW;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = module.instance;
    windowClass.hCursor = LoadCursorA(0, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = splashClassName;
    bool registered = module.windowClasses.registerClass(windowClass);
    if (!registered && shadow) {
        // Systems without drop shadows refuse the style; show the picture without one.
        windowClass.style &= ~CS_DROPSHADOW;
        registered = module.windowClasses.registerClass(windowClass);
    }

    int width, height;
    if (!registered || !bitmapSize(bitmap_.get(), width, height)) return 0;
    // A bitmap is made for 96 DPI: at the screen's DPI, as a DPI-aware
    // process sees it, it takes as much of the screen as it would at 96. (A
    // PNG picture comes scaled already.)
    if (!translucent_) {
        int dpi = screenDpi();
        width = MulDiv(width, dpi, 96);
        height = MulDiv(height, dpi, 96);
    }
    // Signed arithmetic: a bitmap larger than the screen gets a negative
    // position, and the division truncates toward zero.
    int left = (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2;
    int top = (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2;

    module.windowBeingCreated = this;
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | (translucent_ ? WS_EX_LAYERED : 0),
                                  splashClassName, 0, WS_POPUP, left, top, width, height, 0, 0, module.instance, 0);
    module.windowBeingCreated = 0;
    if (window && translucent_ && !showTranslucent(window, left, top, width, height)) {
        DestroyWindow(window);
        window = 0;
    }
    if (!window) traceNumber("splash screen not shown: no window, system error", static_cast<int>(GetLastError()));
    return window;
}

LRESULT CALLBACK SplashScreen::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SplashScreen* self = reinterpret_cast<SplashScreen*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) {
        ModuleState& module = moduleState();
        self = module.windowBeingCreated;
        if (self) {
            module.windowBeingCreated = 0;
            self->window_ = window;
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    }
    if (self) {
        switch (message) {
        case WM_PAINT:
            return self->onPaint();
        case WM_ERASEBKGND:
            return self->onEraseBackground();
        case WM_TIMER:
            self->onTimer();
            return 0;
        case WM_DESTROY:
            // Whoever destroyed the window, its thread has nothing left to do.
            PostQuitMessage(0);
            break;
        case WM_NCDESTROY:
            self->window_ = 0;
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Hands the picture to the system, which draws it blended over whatever lies
// behind the window, by its alpha.
bool SplashScreen::showTranslucent(HWND window, int left, int top, int width, int height) {
    MemoryContext memory(0, bitmap_.get());
    POINT position = {left, top}, origin = {0, 0};
    SIZE size = {width, height};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return memory.get() && UpdateLayeredWindow(window, 0, &position, &size, memory.get(), &origin, 0, &blend, ULW_ALPHA);
}

LRESULT SplashScreen::onPaint() {
    PaintScope paint(window_);
    // The system draws a layered window's picture itself.
    if (translucent_) return 0;
    MemoryContext memory(paint.context(), bitmap_.get());
    int width, height;
    RECT shown;
    if (memory.get() && bitmapSize(bitmap_.get(), width, height) && GetClientRect(window_, &shown)) {
        // Scaled to the window, which is the bitmap's size at the screen's
        // DPI, averaging the pixels. (No brush takes part in a copy, so the
        // brush origin that HALFTONE wants set does not matter.)
        SetStretchBltMode(paint.context(), HALFTONE);
        StretchBlt(paint.context(), 0, 0, shown.right, shown.bottom, memory.get(), 0, 0, width, height, SRCCOPY);
    }
    return 0;
}

// The bitmap covers the whole window: erasing first would only flicker.
LRESULT SplashScreen::onEraseBackground() { return 1; }

// The splash screen gives way as soon as the Java program shows a window: it
// is topmost, and would otherwise cover the program, or hide a dialog that
// main shows before it returns.
void SplashScreen::onTimer() {
    WindowSearch search = {window_, GetCurrentProcessId(), false};
    EnumWindows(findProgramWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) DestroyWindow(window_);
}

DWORD WINAPI SplashScreen::threadMain(void* parameter) {
    SplashScreen* self = static_cast<SplashScreen*>(parameter);
    HWND window = self->create(self->bitmapFile_, self->shadow_);
    if (window) {
        // Shown without taking the focus: Wine hands a window that takes it
        // to the window manager, and then waits for that manager whenever it
        // hides the window, up to two seconds when there is none. The splash
        // would stay that long in front of the application, its thread deaf.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        // Without the timer the splash screen still goes when main returns.
        SetTimer(window, lookTimer, lookInterval, 0);
    }
    self->shownWindow_ = window;
    SetEvent(self->ready_.get());
    MSG message;
    while (window && GetMessageA(&message, 0, 0, 0) > 0) DispatchMessageA(&message);
    // The window belongs to this thread: only this thread can destroy it.
    if (self->window_) DestroyWindow(self->window_);
    return 0;
}

HWND SplashScreen::start(const char* bitmapFile, bool shadow) {
    bitmapFile_ = bitmapFile;
    shadow_ = shadow;
    ready_.reset(CreateEventA(0, TRUE, FALSE, 0));
    if (!ready_.get()) return 0;
    thread_.reset(CreateThread(0, 0, threadMain, this, 0, &threadId_));
    if (!thread_.get()) return 0;
    // The window must exist before the launch goes on, so that every error
    // box from now on is owned by it. A thread that ended without a word
    // made no window.
    HANDLE events[] = {ready_.get(), thread_.get()};
    waitLettingSentMessagesThrough(events, 2);
    return shownWindow_;
}

void SplashScreen::stop() {
    if (!thread_.get()) return;
    // A thread that has already ended (its window gave way, or was never
    // made) has no queue any more; the post then fails and the wait returns.
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    HANDLE thread = thread_.get();
    waitLettingSentMessagesThrough(&thread, 1);
    thread_.reset(0);
}

SplashScreen* showSplashScreen(const SettingsFile& settings, HWND& window) {
    String bitmapFile, shadow, written;
    // The splash screen is an extra: when even its settings cannot be read
    // for want of memory, or no narrow path names its file, the launch goes
    // on without it.
    bool named = writtenValue(settings, "Display", "Splash Screen", written);
    if (named && !written.empty()) trace("Splash Screen", written.text());
    if (!settingValue(settings, "Display", "Splash Screen", bitmapFile, pathValue) ||
        !settingValue(settings, "Display", "Splash Screen Shadow", shadow)) {
        if (named && !written.empty()) trace("splash screen not shown: the path cannot be read");
        return 0;
    }
    if (bitmapFile.empty()) return 0;
    trace("splash screen file", bitmapFile.text());

    void* storage = malloc(sizeof(SplashScreen));
    if (!storage) return 0;
    SplashScreen* splash = new (storage) SplashScreen;
    window = splash->start(bitmapFile.text(), shadow.equals("true"));
    if (window) trace("splash screen shown");
    return splash;
}

void deleteSplashScreen(SplashScreen* splash) {
    if (!splash) return;
    // Ends the splash thread, which destroys the window.
    splash->~SplashScreen();
    free(splash);
}
