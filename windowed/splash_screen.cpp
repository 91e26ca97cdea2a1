#include "splash_screen.h"

#include <stdlib.h>

#include <new>

#include "java_launcher.h"
#include "module_state.h"
#include "platform.h"
#include "program.h"
#include "settings.h"
#include "variables.h"

namespace {

const char splashClassName[] = "SplashScreenWindow";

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

}  // namespace

void BitmapHandle::reset(HBITMAP bitmap) {
    if (handle_ && handle_ != bitmap) DeleteObject(handle_);
    handle_ = bitmap;
}

HWND SplashScreen::create(const char* bitmapFile, bool shadow) {
    ModuleState& module = moduleState();
    bitmap_.reset(static_cast<HBITMAP>(
        LoadImageA(module.instance, bitmapFile, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));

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
    // Signed arithmetic: a bitmap larger than the screen gets a negative
    // position, and the division truncates toward zero.
    int left = (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2;
    int top = (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2;

    module.windowBeingCreated = this;
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, splashClassName, 0, WS_POPUP, left, top, width,
                                  height, 0, 0, module.instance, 0);
    module.windowBeingCreated = 0;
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
        case WM_NCDESTROY:
            self->window_ = 0;
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT SplashScreen::onPaint() {
    PaintScope paint(window_);
    MemoryContext memory(paint.context(), bitmap_.get());
    int width, height;
    if (memory.get() && bitmapSize(bitmap_.get(), width, height)) {
        BitBlt(paint.context(), 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
    }
    return 0;
}

// The bitmap covers the whole window: erasing first would only flicker.
LRESULT SplashScreen::onEraseBackground() { return 1; }

bool showSplashScreen(JavaLauncher& launcher) {
    SettingsFile settings;
    if (!openSettings(launcher, settings)) return false;
    String name, bitmapFile, shadow;
    // The splash screen is an extra: when even its settings cannot be read
    // for want of memory, the launch goes on without it.
    if (!readProfileString(settings.path.text(), "Display", "Splash Screen", name) ||
        !expandVariables(name.text(), settings.programFolder.text(), bitmapFile) ||
        !readProfileString(settings.path.text(), "Display", "Splash Screen Shadow", shadow)) {
        return true;
    }
    if (bitmapFile.empty()) return true;

    void* storage = malloc(sizeof(SplashScreen));
    if (!storage) return true;
    SplashScreen* splash = new (storage) SplashScreen;
    launcher.splashScreen = splash;
    launcher.splashWindow = splash->create(bitmapFile.text(), lstrcmpA(shadow.text(), "true") == 0);
    if (launcher.splashWindow) {
        ShowWindow(launcher.splashWindow, SW_SHOWNORMAL);
        UpdateWindow(launcher.splashWindow);
    }
    return true;
}

bool showSplashUnlessSwitchedOff(JavaLauncher& launcher) {
    if (launcher.programArguments.find("-nosplash") >= 0) return true;
    if (launcher.programArguments.find("/nosplash") >= 0) return true;
    return showSplashScreen(launcher);
}

void destroySplashScreen(JavaLauncher& launcher) {
    SplashScreen* splash = launcher.splashScreen;
    if (!splash) return;
    if (splash->window()) DestroyWindow(splash->window());
    splash->~SplashScreen();
    free(splash);
    launcher.splashScreen = 0;
    // Nothing may name the destroyed window as an owner any more.
    launcher.splashWindow = 0;
}
