#include "splash_picture.h"

#include <wincodec.h>

#include "bitmap_file.h"
#include "module_state.h"
#include "platform.h"
#include "settings.h"
#include "text.h"

namespace {

// Owns one COM interface pointer, or none.
template <typename Interface>
class ComPointer {
public:
    ComPointer() : pointer_(0) {}
    ~ComPointer() {
        if (pointer_) pointer_->Release();
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;

    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }
    // For a call that hands over a new pointer; the pointer must be empty.
    Interface** out() { return &pointer_; }
    void** outVoid() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_;
};

// The '.' of the file name's extension, at the end of the name when it has none.
const char* extensionOf(const char* file) {
    const char* dot = settingsDot(file);
    if (dot) return dot;
    while (*file) ++file;
    return file;
}

// True when the extension is ".png", in any case.
bool isPng(const char* extension) {
    static const char png[] = ".png";
    for (int i = 0; i < 5; ++i) {
        char c = extension[i];
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != png[i]) return false;
    }
    return true;
}

// size scaled from the picture's DPI to the screen's, rounded to the nearest.
UINT scaled(UINT size, int dpi, int pictureDpi) {
    return static_cast<UINT>(MulDiv(static_cast<int>(size), dpi, pictureDpi));
}

bool fitsLimit(UINT width, UINT height) {
    return width && height && width <= largestPicturePixels / height;
}

// A top-down 32-bit DIB section of that size; bits receives its pixels.
HBITMAP makeSection(UINT width, UINT height, void*& bits) {
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
}

bool decodePng(const char* file, int dpi, int pictureDpi, BitmapHandle& bitmap) {
    String name;
    int units = MultiByteToWideChar(CP_ACP, 0, file, -1, 0, 0);
    if (units <= 0 || !name.reserve(units * 2)) return false;
    WCHAR* wideName = reinterpret_cast<WCHAR*>(name.data());
    MultiByteToWideChar(CP_ACP, 0, file, -1, wideName, units);

    ComPointer<IWICImagingFactory> factory;
    ComPointer<IWICBitmapDecoder> decoder;
    ComPointer<IWICBitmapFrameDecode> frame;
    ComPointer<IWICFormatConverter> converter;
    ComPointer<IWICBitmapScaler> scaler;
    UINT width, height;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, 0, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.outVoid())) ||
        FAILED(factory->CreateDecoderFromFilename(wideName, 0, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)) ||
        !fitsLimit(width, height) || FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, 0, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return false;
    }
    IWICBitmapSource* source = converter.get();
    UINT shownWidth = scaled(width, dpi, pictureDpi), shownHeight = scaled(height, dpi, pictureDpi);
    if (!fitsLimit(shownWidth, shownHeight)) return false;
    if (shownWidth != width || shownHeight != height) {
        if (FAILED(factory->CreateBitmapScaler(scaler.out())) ||
            FAILED(scaler->Initialize(source, shownWidth, shownHeight, WICBitmapInterpolationModeFant))) {
            return false;
        }
        source = scaler.get();
    }
    void* bits = 0;
    bitmap.reset(makeSection(shownWidth, shownHeight, bits));
    return bitmap.get() && SUCCEEDED(source->CopyPixels(0, shownWidth * 4, shownWidth * shownHeight * 4,
                                                        static_cast<BYTE*>(bits)));
}

// The bitmap at the screen's scale, drawn with the system's halftone
// stretching; unchanged at the picture's own DPI.
bool scaleBitmap(BitmapHandle& bitmap, int dpi, int pictureDpi) {
    BITMAP info;
    if (!GetObjectA(bitmap.get(), sizeof info, &info)) return false;
    UINT width = scaled(static_cast<UINT>(info.bmWidth), dpi, pictureDpi);
    UINT height = scaled(static_cast<UINT>(info.bmHeight), dpi, pictureDpi);
    if (width == static_cast<UINT>(info.bmWidth) && height == static_cast<UINT>(info.bmHeight)) return true;
    if (!fitsLimit(width, height)) return false;
    void* bits = 0;
    BitmapHandle shown;
    shown.reset(makeSection(width, height, bits));
    HDC from = CreateCompatibleDC(0), to = CreateCompatibleDC(0);
    bool drawn = false;
    if (from && to && shown.get()) {
        HGDIOBJ keptFrom = SelectObject(from, bitmap.get()), keptTo = SelectObject(to, shown.get());
        SetStretchBltMode(to, HALFTONE);
        SetBrushOrgEx(to, 0, 0, 0);
        drawn = StretchBlt(to, 0, 0, static_cast<int>(width), static_cast<int>(height), from, 0, 0, info.bmWidth,
                           info.bmHeight, SRCCOPY);
        SelectObject(from, keptFrom);
        SelectObject(to, keptTo);
    }
    if (from) DeleteDC(from);
    if (to) DeleteDC(to);
    if (drawn) bitmap.reset(shown.release());
    return drawn;
}

}  // namespace

bool loadSplashPicture(const char* file, BitmapHandle& bitmap, bool& translucent) {
    HDC screen = GetDC(0);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(0, screen);
    if (dpi <= 0) dpi = 96;
    int pictureDpi = 96;
    const char* extension = extensionOf(file);
    translucent = isPng(extension);

    // NAME@2x.EXT, looked for as the loader looks for NAME.EXT.
    char found[2 * MAX_PATH];
    String doubled;
    if (dpi >= 192 && doubled.assign(file, static_cast<int>(extension - file)) && doubled.append("@2x") &&
        doubled.append(extension) && searchFile(doubled.text(), found, sizeof found)) {
        file = doubled.text();
        pictureDpi = 192;
    }
    if (translucent) {
        if (searchFile(file, found, sizeof found)) file = found;
        return decodePng(file, dpi, pictureDpi, bitmap);
    }
    if (!bitmapFileLooksWhole(file)) return false;
    bitmap.reset(static_cast<HBITMAP>(LoadImageA(moduleState().instance, file, IMAGE_BITMAP, 0, 0,
                                                 LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    return bitmap.get() && scaleBitmap(bitmap, dpi, pictureDpi);
}
