// The image wrapper's methods: each forwards to CEF's image on the caller's thread. Where CEF writes
// sizes and scale factors into out-parameters, it writes the host's variables; a host that passes
// none has CEF write a variable of the call's.
#include "bridge/dom_menu.h"
#include "bridge/host_count.h"
#include "bridge/wrapper_factories.h"

bool XJSImage::IsEmpty() { return cef()->IsEmpty(); }

bool XJSImage::IsSame(IJSApiCefImage* other) { return cef()->IsSame(unwrapCefImage(other)); }

bool XJSImage::AddBitmap(float scaleFactor, int32_t pixelWidth, int32_t pixelHeight, int32_t colorType,
                         int32_t alphaType, const void* pixelData, uint32_t pixelDataSize) {
  return cef()->AddBitmap(scaleFactor, pixelWidth, pixelHeight, static_cast<cef_color_type_t>(colorType),
                          static_cast<cef_alpha_type_t>(alphaType), pixelData, pixelDataSize);
}

bool XJSImage::AddPNG(float scaleFactor, const void* pngData, uint32_t pngDataSize) {
  return cef()->AddPNG(scaleFactor, pngData, pngDataSize);
}

bool XJSImage::AddJPEG(float scaleFactor, const void* jpegData, uint32_t jpegDataSize) {
  return cef()->AddJPEG(scaleFactor, jpegData, jpegDataSize);
}

uint32_t XJSImage::GetWidth() { return toHostCount(cef()->GetWidth()); }

uint32_t XJSImage::GetHeight() { return toHostCount(cef()->GetHeight()); }

bool XJSImage::HasRepresentation(float scaleFactor) { return cef()->HasRepresentation(scaleFactor); }

bool XJSImage::RemoveRepresentation(float scaleFactor) { return cef()->RemoveRepresentation(scaleFactor); }

bool XJSImage::GetRepresentationInfo(float scaleFactor, float* actualScaleFactor, int32_t* pixelWidth,
                                     int32_t* pixelHeight) {
  float actual = 0;
  int32_t width = 0, height = 0;
  return cef()->GetRepresentationInfo(scaleFactor, hostPlaceOr(actualScaleFactor, actual), hostPlaceOr(pixelWidth, width),
                                      hostPlaceOr(pixelHeight, height));
}

HRESULT XJSImage::GetAsBitmap(float scaleFactor, int32_t colorType, int32_t alphaType, int32_t* pixelWidth,
                              int32_t* pixelHeight, IJSApiCefBinaryValue** out) {
  int32_t width = 0, height = 0;
  return wrapCefBinaryValue(cef()->GetAsBitmap(scaleFactor, static_cast<cef_color_type_t>(colorType),
                                               static_cast<cef_alpha_type_t>(alphaType), hostPlaceOr(pixelWidth, width),
                                               hostPlaceOr(pixelHeight, height)),
                            out);
}

HRESULT XJSImage::GetAsPNG(float scaleFactor, bool withTransparency, int32_t* pixelWidth, int32_t* pixelHeight,
                           IJSApiCefBinaryValue** out) {
  int32_t width = 0, height = 0;
  return wrapCefBinaryValue(
      cef()->GetAsPNG(scaleFactor, withTransparency, hostPlaceOr(pixelWidth, width), hostPlaceOr(pixelHeight, height)), out);
}

HRESULT XJSImage::GetAsJPEG(float scaleFactor, int32_t quality, int32_t* pixelWidth, int32_t* pixelHeight,
                            IJSApiCefBinaryValue** out) {
  int32_t width = 0, height = 0;
  return wrapCefBinaryValue(
      cef()->GetAsJPEG(scaleFactor, quality, hostPlaceOr(pixelWidth, width), hostPlaceOr(pixelHeight, height)), out);
}
