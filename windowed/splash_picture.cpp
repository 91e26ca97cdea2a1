#include "splash_picture.h"

#include <wincodec.h>

#include "bitmap_file.h"
#include "module_state.h"
#include "platform.h"
#include "settings.h"
#include "text.h"
#include "trace.h"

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

// Decodes the PNG file with the system's image codecs, scales it from
// pictureDpi to dpi with their Fant scaler, and puts it in bitmap as
// premultiplied 32-bit pixels.
bool decode(const char* file, int dpi, int pictureDpi, BitmapHandle& bitmap) {
    ComPointer<IWICImagingFactory> factory;
    ComPointer<IWICBitmapDecoder> decoder;
    ComPointer<IWICBitmapFrameDecode> frame;
    ComPointer<IWICFormatConverter> converter;
    ComPointer<IWICBitmapScaler> scaler;
    IWICBitmapSource* source;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, 0, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.outVoid()))) {
        return false;
    }
    String name;
    int units = MultiByteToWideChar(CP_ACP, 0, file, -1, 0, 0);
    if (units <= 0 || !name.reserve(units * 2)) return false;
    WCHAR* wideName = reinterpret_cast<WCHAR*>(name.data());
    MultiByteToWideChar(CP_ACP, 0, file, -1, wideName, units);
    if (FAILED(factory->CreateDecoderFromFilename(wideName, 0, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out()))) {
        return false;
    }
    source = frame.get();
    UINT width, height;
    if (FAILED(source->GetSize(&width, &height)) || !fitsLimit(width, height) ||
        FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, 0, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return false;
    }
    source = converter.get();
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

}  // namespace

int screenDpi() {
    HDC screen = GetDC(0);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(0, screen);
    return dpi > 0 ? dpi : 96;
}

bool loadSplashPicture(const char* file, BitmapHandle& bitmap, bool& translucent) {
    const char* extension = extensionOf(file);
    translucent = isPng(extension);
    char found[2 * MAX_PATH];
    if (!translucent) {
        if (!bitmapFileLooksWhole(file)) {
            trace(searchFile(file, found, sizeof found) ? "splash screen not shown: not a whole BMP file"
                                                        : "splash screen not shown: no such file",
                  file);
            return false;
        }
        bitmap.reset(static_cast<HBITMAP>(
            LoadImageA(moduleState().instance, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
        if (!bitmap.get()) trace("splash screen not shown: the system cannot read the BMP file", file);
        return bitmap.get() != 0;
    }
    // Looked for as the image loader looks for a BMP: beside the program,
    // then in the current folder. NAME@2x.png first, at 200 % and more.
    int dpi = screenDpi(), pictureDpi = 96;
    String doubled;
    if (dpi >= 192 && doubled.assign(file, static_cast<int>(extension - file)) && doubled.append("@2x") &&
        doubled.append(extension) && searchFile(doubled.text(), found, sizeof found)) {
        pictureDpi = 192;
    } else if (!searchFile(file, found, sizeof found)) {
        trace("splash screen not shown: no such file", file);
        return false;
    }
    trace("splash picture", found);
    // The codecs are COM objects, made and released in an apartment of this
    // thread's for the while.
    HRESULT apartment = CoInitializeEx(0, COINIT_APARTMENTTHREADED);
    bool decoded = decode(found, dpi, pictureDpi, bitmap);
    if (SUCCEEDED(apartment)) CoUninitialize();
    if (!decoded) {
        trace("splash screen not shown: the PNG file cannot be decoded", found);
        return false;
    }
    return true;
}
