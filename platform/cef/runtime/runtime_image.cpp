// Images: representations by scale factor, each a bitmap kept in the pixel format it was given;
// PNG and JPEG are read and written with Qt's image codecs. Images made from one another (a drag
// data's clone) share their storage, as CEF's do, and IsSame tells so.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QtGlobal>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_periphery.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA bytes are Qt's ARGB32 words on a little-endian machine");

namespace fpcef {
namespace {

// Limits on what an image takes in: pixel data comes from pages and their drags.
constexpr int kMaxSide = 16384;
constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;
constexpr size_t kMaxEncoded = 64u * 1024u * 1024u;

bool validScale(float scale) { return std::isfinite(scale) && scale > 0.0f; }

bool validSize(qint64 width, qint64 height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// The Qt format of 32-bit pixels in CEF's terms; Format_Invalid for anything else.
QImage::Format formatOf(cef_color_type_t color, cef_alpha_type_t alpha) {
  const bool rgba = color == CEF_COLOR_TYPE_RGBA_8888;
  if (!rgba && color != CEF_COLOR_TYPE_BGRA_8888) return QImage::Format_Invalid;
  switch (alpha) {
    case CEF_ALPHA_TYPE_OPAQUE:
      return rgba ? QImage::Format_RGBX8888 : QImage::Format_RGB32;
    case CEF_ALPHA_TYPE_PREMULTIPLIED:
      return rgba ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_ARGB32_Premultiplied;
    case CEF_ALPHA_TYPE_POSTMULTIPLIED:
      return rgba ? QImage::Format_RGBA8888 : QImage::Format_ARGB32;
  }
  return QImage::Format_Invalid;
}

struct Representation {
  float scale;
  QImage pixels;
};

// What images made from one another share. The first representation gives the size in DIPs.
struct Storage {
  std::mutex mutex;
  std::vector<Representation> reps;  // guarded by mutex; in the order added
};

CefRefPtr<CefBinaryValue> binaryOf(const QByteArray& bytes) {
  if (bytes.isEmpty()) return nullptr;
  return CreateBinary(bytes.constData(), static_cast<size_t>(bytes.size()));
}

class Image : public CefImage {
 public:
  explicit Image(std::shared_ptr<Storage> storage) : storage_(std::move(storage)) {}

  bool IsEmpty() override {
    std::lock_guard<std::mutex> lock(storage_->mutex);
    return storage_->reps.empty();
  }
  bool IsSame(CefRefPtr<CefImage> that) override {
    Image* other = dynamic_cast<Image*>(that.get());
    if (!other) return false;
    if (other->storage_ == storage_) return true;
    return IsEmpty() && other->IsEmpty();
  }
  bool AddBitmap(float scale, int width, int height, cef_color_type_t color, cef_alpha_type_t alpha, const void* data,
                 size_t size) override {
    const QImage::Format format = formatOf(color, alpha);
    if (!validScale(scale) || !validSize(width, height) || format == QImage::Format_Invalid || !data ||
        size != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u)
      return false;
    QImage pixels(width, height, format);
    if (pixels.isNull()) return false;
    for (int y = 0; y < height; ++y)
      std::memcpy(pixels.scanLine(y), static_cast<const uchar*>(data) + static_cast<size_t>(y) * width * 4u,
                  static_cast<size_t>(width) * 4u);
    // Opaque pixels read their alpha byte (the last of RGBA and of BGRA) as 0xFF, whatever it held.
    if (alpha == CEF_ALPHA_TYPE_OPAQUE) {
      for (int y = 0; y < height; ++y) {
        uchar* line = pixels.scanLine(y);
        for (int x = 0; x < width; ++x) line[x * 4 + 3] = 0xFF;
      }
    }
    return add(scale, std::move(pixels));
  }
  bool AddPNG(float scale, const void* data, size_t size) override { return addEncoded(scale, data, size, "PNG"); }
  bool AddJPEG(float scale, const void* data, size_t size) override { return addEncoded(scale, data, size, "JPEG"); }
  size_t GetWidth() override { return dipSize().width(); }
  size_t GetHeight() override { return dipSize().height(); }
  bool HasRepresentation(float scale) override {
    std::lock_guard<std::mutex> lock(storage_->mutex);
    for (const Representation& r : storage_->reps)
      if (r.scale == scale) return true;
    return false;
  }
  bool RemoveRepresentation(float scale) override {
    std::lock_guard<std::mutex> lock(storage_->mutex);
    auto& reps = storage_->reps;
    for (auto it = reps.begin(); it != reps.end(); ++it) {
      if (it->scale == scale) {
        reps.erase(it);
        return true;
      }
    }
    return false;
  }
  bool GetRepresentationInfo(float scale, float& actual, int& width, int& height) override {
    Representation r;
    if (!closest(scale, &r)) return false;
    actual = r.scale;
    width = r.pixels.width();
    height = r.pixels.height();
    return true;
  }
  CefRefPtr<CefBinaryValue> GetAsBitmap(float scale, cef_color_type_t color, cef_alpha_type_t alpha, int& width,
                                        int& height) override {
    const QImage::Format format = formatOf(color, alpha);
    Representation r;
    if (format == QImage::Format_Invalid || !closest(scale, &r)) return nullptr;
    const QImage out = r.pixels.convertToFormat(format);
    if (out.isNull()) return nullptr;
    QByteArray bytes;
    bytes.reserve(out.width() * out.height() * 4);
    for (int y = 0; y < out.height(); ++y)
      bytes.append(reinterpret_cast<const char*>(out.constScanLine(y)), out.width() * 4);
    CefRefPtr<CefBinaryValue> value = binaryOf(bytes);
    if (value) width = out.width(), height = out.height();
    return value;
  }
  CefRefPtr<CefBinaryValue> GetAsPNG(float scale, bool with_transparency, int& width, int& height) override {
    Representation r;
    if (!closest(scale, &r)) return nullptr;
    return encode(r.pixels.convertToFormat(with_transparency ? QImage::Format_ARGB32 : QImage::Format_RGB32), "PNG", -1,
                  width, height);
  }
  CefRefPtr<CefBinaryValue> GetAsJPEG(float scale, int quality, int& width, int& height) override {
    Representation r;
    if (!closest(scale, &r)) return nullptr;
    return encode(r.pixels.convertToFormat(QImage::Format_RGB32), "JPEG", qBound(0, quality, 100), width, height);
  }

  std::shared_ptr<Storage> storage() const { return storage_; }

 private:
  bool add(float scale, QImage pixels) {
    std::lock_guard<std::mutex> lock(storage_->mutex);
    // A second representation of a scale goes after the first, which lookups keep finding.
    storage_->reps.push_back({scale, std::move(pixels)});
    return true;
  }
  bool addEncoded(float scale, const void* data, size_t size, const char* format) {
    if (!validScale(scale) || !data || size == 0 || size > kMaxEncoded) return false;
    QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer, format);
    const QSize declared = reader.size();  // from the header, before any pixel is decoded
    if (!validSize(declared.width(), declared.height())) return false;
    QImage decoded = reader.read();
    if (decoded.isNull() || !validSize(decoded.width(), decoded.height())) return false;
    // PNG keeps its transparency; JPEG has none.
    return add(scale, decoded.convertToFormat(std::strcmp(format, "PNG") == 0 ? QImage::Format_ARGB32
                                                                                : QImage::Format_RGB32));
  }
  // The representation whose scale factor is nearest; the first of equals.
  bool closest(float scale, Representation* out) {
    std::lock_guard<std::mutex> lock(storage_->mutex);
    const Representation* best = nullptr;
    for (const Representation& r : storage_->reps)
      if (!best || std::fabs(r.scale - scale) < std::fabs(best->scale - scale)) best = &r;
    if (!best) return false;
    *out = *best;  // QImage is implicitly shared: a cheap copy, safe to use outside the lock
    return true;
  }
  QSize dipSize() {
    std::lock_guard<std::mutex> lock(storage_->mutex);
    if (storage_->reps.empty()) return QSize(0, 0);
    const Representation& first = storage_->reps.front();
    return QSize(static_cast<int>(first.pixels.width() / first.scale),
                 static_cast<int>(first.pixels.height() / first.scale));
  }
  static CefRefPtr<CefBinaryValue> encode(const QImage& image, const char* format, int quality, int& width,
                                          int& height) {
    if (image.isNull()) return nullptr;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) return nullptr;
    CefRefPtr<CefBinaryValue> value = binaryOf(bytes);
    if (value) width = image.width(), height = image.height();
    return value;
  }

  const std::shared_ptr<Storage> storage_;
  FP_COUNTED_REFCOUNTING(Image, kImage);
};

}  // namespace

CefRefPtr<CefImage> CreateImage() { return new Image(std::make_shared<Storage>()); }

// A second image over the same storage, as CEF's copies of an image are.
CefRefPtr<CefImage> ShareImage(CefRefPtr<CefImage> image) {
  Image* ours = dynamic_cast<Image*>(image.get());
  return ours ? new Image(ours->storage()) : nullptr;
}

}  // namespace fpcef

FP_CEF_ENTRY CefRefPtr<CefImage> fpcef_image_create() { return fpcef::CreateImage(); }
