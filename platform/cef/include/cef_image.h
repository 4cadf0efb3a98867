// A multi-resolution image: one representation per scale factor, all of the same size in density
// independent pixels (DIPs): at scale factor 2 a 100x100 DIP image is 200x200 pixels. Its methods
// may be called on any thread of the browser process.
#pragma once

#include "include/cef_base.h"
#include "include/cef_values.h"

class CefImage : public virtual CefBaseRefCounted {
 public:
  // An empty image; the Add methods give it representations.
  static CefRefPtr<CefImage> CreateImage();

  // True when the image has no representation.
  virtual bool IsEmpty() = 0;
  // True when both images share their storage, or both are empty.
  virtual bool IsSame(CefRefPtr<CefImage> that) = 0;
  // A bitmap for scale_factor: pixel_width x pixel_height pixels of 4 bytes (32-bit RGBA or BGRA,
  // as color_type says, its alpha as alpha_type says) in pixel_data of pixel_data_size bytes.
  virtual bool AddBitmap(float scale_factor, int pixel_width, int pixel_height, cef_color_type_t color_type,
                         cef_alpha_type_t alpha_type, const void* pixel_data, size_t pixel_data_size) = 0;
  // PNG data for scale_factor; its transparency is kept.
  virtual bool AddPNG(float scale_factor, const void* png_data, size_t png_data_size) = 0;
  // JPEG data for scale_factor; JPEG has no transparency, so every pixel's alpha is 0xFF.
  virtual bool AddJPEG(float scale_factor, const void* jpeg_data, size_t jpeg_data_size) = 0;
  // The size in DIPs.
  virtual size_t GetWidth() = 0;
  virtual size_t GetHeight() = 0;
  virtual bool HasRepresentation(float scale_factor) = 0;
  // True when there was one to remove.
  virtual bool RemoveRepresentation(float scale_factor) = 0;
  // The representation closest to scale_factor: its own scale factor and its size in pixels.
  virtual bool GetRepresentationInfo(float scale_factor, float& actual_scale_factor, int& pixel_width,
                                     int& pixel_height) = 0;
  // The representation closest to scale_factor as pixel data in the format asked for (32-bit RGBA
  // or BGRA only), with its size in pixels; null on failure.
  virtual CefRefPtr<CefBinaryValue> GetAsBitmap(float scale_factor, cef_color_type_t color_type,
                                                cef_alpha_type_t alpha_type, int& pixel_width,
                                                int& pixel_height) = 0;
  // The same as PNG data, with its transparency when with_transparency; null on failure.
  virtual CefRefPtr<CefBinaryValue> GetAsPNG(float scale_factor, bool with_transparency, int& pixel_width,
                                             int& pixel_height) = 0;
  // The same as JPEG data of quality 0 (lowest) to 100 (highest), alpha discarded; null on failure.
  virtual CefRefPtr<CefBinaryValue> GetAsJPEG(float scale_factor, int quality, int& pixel_width,
                                              int& pixel_height) = 0;
};
