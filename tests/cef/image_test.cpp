// CefImage as CEF's header describes it: representations by scale factor, bitmaps of 32-bit RGBA or
// BGRA pixels checked before they are taken, PNG and JPEG in and out, and the closest
// representation answering for a scale factor it does not have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "include/cef_image.h"

namespace {

// A null value gives an empty vector, so a failed conversion shows up as an empty or wrong result
// in the comparison instead of a crash.
std::vector<uint8_t> bytesOf(CefRefPtr<CefBinaryValue> value) {
  std::vector<uint8_t> out(value ? value->GetSize() : 0);
  if (!out.empty()) value->GetData(out.data(), out.size(), 0);
  return out;
}

// A width x height bitmap of one pixel value repeated.
std::vector<uint8_t> solid(int width, int height, std::vector<uint8_t> pixel) {
  std::vector<uint8_t> out;
  for (int i = 0; i < width * height; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

// A 2x1 PNG made outside the runtime: an opaque red pixel, then blue at alpha 128 (RGBA).
const uint8_t kTwoPixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
    0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03,
    0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The checksum PNG puts on its chunks, worked out bit by bit: start from all ones, fold in each
// byte, invert at the end.
uint32_t crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  // The bytes are read as unsigned char because a signed char such as 0x86 would be sign-extended
  // and disturb the upper 24 bits. The width 100000 used below is 0x000186A0 and contains such
  // bytes.
  for (unsigned char b : bytes) {
    c ^= b;
    // `0u - (c & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// PNG stores its numbers with the most significant byte first, so 13 becomes 00 00 00 0d. Each
// cast keeps the low eight bits of the shifted value.
std::string be32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

// A well-formed PNG header that claims width x height pixels, with no pixel data after it.
std::string claimedPng(uint32_t width, uint32_t height) {
  // The explicit length 5 keeps the zero bytes, at the first of which a plain C string would end.
  const std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
  // The length 13 counts the two sizes and the five bytes (4 + 4 + 5) but not the name IHDR, while
  // the checksum covers the name as well. With a correct checksum, the header gives a decoder no
  // reason to refuse it other than its size or the missing data.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32(ihdr));
}

TEST(ImageTest, AnImageStartsEmptyAndEmptyImagesAreTheSame) {
  CefRefPtr<CefImage> a = CefImage::CreateImage();
  CefRefPtr<CefImage> b = CefImage::CreateImage();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->IsEmpty());
  EXPECT_EQ(a->GetWidth(), 0u);
  EXPECT_EQ(a->GetHeight(), 0u);
  EXPECT_TRUE(a->IsSame(b)) << "both empty";
  EXPECT_FALSE(a->IsSame(nullptr));
  const std::vector<uint8_t> red = solid(1, 1, {255, 0, 0, 255});
  ASSERT_TRUE(a->AddBitmap(1.0f, 1, 1, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, red.data(), red.size()));
  EXPECT_FALSE(a->IsEmpty());
  EXPECT_TRUE(a->IsSame(a));
  EXPECT_FALSE(a->IsSame(b));
  ASSERT_TRUE(b->AddBitmap(1.0f, 1, 1, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, red.data(), red.size()));
  // IsSame compares what the images share and not their pixels: two images filled from the same
  // bytes differ, while two empty ones count as the same.
  EXPECT_FALSE(a->IsSame(b)) << "equal pixels, storage of their own";
  // Values that no success would write, so an output touched by a failing call can be noticed.
  int width = -1, height = -1;
  float actual = -1;
  EXPECT_FALSE(CefImage::CreateImage()->GetRepresentationInfo(1.0f, actual, width, height));
  EXPECT_FALSE(CefImage::CreateImage()->GetAsPNG(1.0f, true, width, height));
  EXPECT_EQ(width, -1) << "nothing written on failure";
}

// AddBitmap takes only 32-bit RGBA/BGRA pixels of exactly width x height x 4 bytes.
TEST(ImageTest, AddBitmapRefusesBadData) {
  // 2 x 2 pixels of 4 bytes make 16 bytes, the size most of the cases below pass or miss on
  // purpose.
  const std::vector<uint8_t> four = solid(2, 2, {1, 2, 3, 4});
  struct Case {
    const char* what;
    float scale;
    int width, height;
    // Kept as plain ints so that the table can hold values outside the enums. They are cast at the
    // call.
    int color, alpha;
    const void* data;
    size_t size;
  };
  // Each row spoils one thing. NaN has a row because it compares false with everything, so a test
  // for `scale <= 0` alone would let it in. Width 0 comes with size 0, which matches its byte
  // count, so the width itself must be refused. For "huge", 65536 x 65536 x 4 is 2^34, which is 0
  // in 32 bits and would match the size given.
  const Case cases[] = {
      {"scale 0", 0.0f, 2, 2, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, four.data(), four.size()},
      {"negative scale", -1.0f, 2, 2, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, four.data(), four.size()},
      {"scale NaN", std::nanf(""), 2, 2, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, four.data(), four.size()},
      {"width 0", 1.0f, 0, 2, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, four.data(), 0},
      {"negative height", 1.0f, 2, -2, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, four.data(), four.size()},
      {"too few bytes", 1.0f, 2, 2, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, four.data(), four.size() - 1},
      {"too many bytes", 1.0f, 2, 1, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, four.data(), four.size()},
      {"no data", 1.0f, 2, 2, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, nullptr, four.size()},
      {"unknown color type", 1.0f, 2, 2, 2, CEF_ALPHA_TYPE_OPAQUE, four.data(), four.size()},
      {"unknown alpha type", 1.0f, 2, 2, CEF_COLOR_TYPE_BGRA_8888, 3, four.data(), four.size()},
      // The size overflows 32 bits: refused before anything is allocated or read.
      {"huge", 1.0f, 65536, 65536, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, four.data(), 0},
  };
  for (const Case& c : cases) {
    // A new image for each row, so one wrongly accepted bitmap cannot make the following rows fail
    // too.
    CefRefPtr<CefImage> image = CefImage::CreateImage();
    EXPECT_FALSE(image->AddBitmap(c.scale, c.width, c.height, static_cast<cef_color_type_t>(c.color),
                                  static_cast<cef_alpha_type_t>(c.alpha), c.data, c.size))
        << c.what;
    EXPECT_TRUE(image->IsEmpty()) << c.what;
  }
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  // The same 16 bytes are taken once all the arguments are right, so the refusals above were not
  // about the data.
  EXPECT_TRUE(image->AddBitmap(1.0f, 2, 2, CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_PREMULTIPLIED, four.data(), four.size()));
}

// Representations by scale factor, the image's size in DIPs from the first, and the closest one
// answering for a scale factor it does not have.
TEST(ImageTest, RepresentationsAreKeptByScaleFactor) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  // 3x2 at scale 1 and 6x4 at scale 2 are the same size in DIPs. Their first bytes, 10 and 40,
  // tell which of the two answered.
  const std::vector<uint8_t> small = solid(3, 2, {10, 20, 30, 255});
  const std::vector<uint8_t> large = solid(6, 4, {40, 50, 60, 255});
  ASSERT_TRUE(image->AddBitmap(1.0f, 3, 2, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, small.data(), small.size()));
  ASSERT_TRUE(image->AddBitmap(2.0f, 6, 4, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, large.data(), large.size()));
  EXPECT_EQ(image->GetWidth(), 3u);
  EXPECT_EQ(image->GetHeight(), 2u);
  EXPECT_TRUE(image->HasRepresentation(1.0f));
  EXPECT_TRUE(image->HasRepresentation(2.0f));
  // HasRepresentation wants the exact scale factor. The fallback to the closest one belongs to the
  // calls that read.
  EXPECT_FALSE(image->HasRepresentation(1.5f));

  struct Ask {
    float scale;
    float actual;
    int width, height;
    uint8_t first_byte;
  };
  // 1.4 is 0.4 from scale 1 and 0.6 from scale 2, so scale 1 answers; 1.6 is the other way round.
  // 3.0 and 0.25 lie outside the range and get the nearest end. The tie at 1.5 is not asked for,
  // so nothing here fixes its outcome.
  for (const Ask& a : {Ask{1.0f, 1.0f, 3, 2, 10}, Ask{1.4f, 1.0f, 3, 2, 10}, Ask{1.6f, 2.0f, 6, 4, 40},
                       Ask{3.0f, 2.0f, 6, 4, 40}, Ask{0.25f, 1.0f, 3, 2, 10}}) {
    float actual = 0;
    int width = 0, height = 0;
    ASSERT_TRUE(image->GetRepresentationInfo(a.scale, actual, width, height)) << a.scale;
    EXPECT_EQ(actual, a.actual) << a.scale;
    EXPECT_EQ(width, a.width) << a.scale;
    EXPECT_EQ(height, a.height) << a.scale;
    // Cleared so that the sizes written by GetRepresentationInfo cannot satisfy the check on what
    // GetAsBitmap writes.
    width = height = 0;
    const std::vector<uint8_t> pixels =
        bytesOf(image->GetAsBitmap(a.scale, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, width, height));
    // Has to stop the test on a mismatch, because the next line reads the first byte.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(a.width * a.height * 4)) << a.scale;
    EXPECT_EQ(pixels[0], a.first_byte) << a.scale;
    EXPECT_EQ(width, a.width);
  }

  EXPECT_TRUE(image->RemoveRepresentation(1.0f));
  EXPECT_FALSE(image->RemoveRepresentation(1.0f)) << "gone already";
  EXPECT_FALSE(image->HasRepresentation(1.0f));
  // With the first representation gone the size comes from the one left: 6 / 2 is again 3.
  EXPECT_EQ(image->GetWidth(), 3u) << "6 pixels at scale factor 2";
  EXPECT_TRUE(image->RemoveRepresentation(2.0f));
  EXPECT_TRUE(image->IsEmpty());
}

// Pixels come back in the format asked for: byte order, premultiplied or not, and opaque pixels
// with an alpha of 0xFF whatever the byte held when they were added.
TEST(ImageTest, GetAsBitmapConvertsToTheFormatAskedFor) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  // One pixel at alpha 128, whose colours change when premultiplied, and one opaque pixel, whose
  // colours must come through each conversion unchanged.
  const std::vector<uint8_t> rgba = {200, 100, 50, 128, 1, 2, 3, 255};
  ASSERT_TRUE(image->AddBitmap(1.0f, 2, 1, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, rgba.data(), rgba.size()));
  int width = 0, height = 0;
  EXPECT_EQ(bytesOf(image->GetAsBitmap(1.0f, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, width, height)), rgba);
  // Changing the byte order swaps the first and third byte of each pixel and leaves green and
  // alpha in place.
  EXPECT_EQ(bytesOf(image->GetAsBitmap(1.0f, CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, width, height)),
            (std::vector<uint8_t>{50, 100, 200, 128, 3, 2, 1, 255}));
  const std::vector<uint8_t> premultiplied =
      bytesOf(image->GetAsBitmap(1.0f, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_PREMULTIPLIED, width, height));
  ASSERT_EQ(premultiplied.size(), 8u);
  // 200 x 128 / 255 is 100.4, and the other two come to 50.2 and 25.1. The tolerance of 1 allows
  // for rounding either way.
  EXPECT_NEAR(premultiplied[0], 100, 1);
  EXPECT_NEAR(premultiplied[1], 50, 1);
  EXPECT_NEAR(premultiplied[2], 25, 1);
  EXPECT_EQ(premultiplied[3], 128);
  EXPECT_EQ(std::vector<uint8_t>(premultiplied.begin() + 4, premultiplied.end()), (std::vector<uint8_t>{1, 2, 3, 255}));
  // Index 3 is the alpha of the first pixel, which was added as 128 and reads 255 when opaque
  // pixels are asked for.
  EXPECT_EQ(bytesOf(image->GetAsBitmap(1.0f, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, width, height))[3], 255);
  EXPECT_FALSE(image->GetAsBitmap(1.0f, static_cast<cef_color_type_t>(9), CEF_ALPHA_TYPE_OPAQUE, width, height));

  CefRefPtr<CefImage> opaque = CefImage::CreateImage();
  // The alpha byte is 0 but the pixel is added as opaque, so that byte must be ignored. If it were
  // believed, the pixel would come back fully transparent.
  const std::vector<uint8_t> bgr0 = {10, 20, 30, 0};
  ASSERT_TRUE(opaque->AddBitmap(1.0f, 1, 1, CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_OPAQUE, bgr0.data(), bgr0.size()));
  EXPECT_EQ(bytesOf(opaque->GetAsBitmap(1.0f, CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, width, height)),
            (std::vector<uint8_t>{10, 20, 30, 255}));
}

TEST(ImageTest, PngIsReadAndWrittenWithItsTransparency) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  // Reading a PNG the runtime did not write tests the reader apart from the writer. With a round
  // trip alone, the same mistake in both could cancel out.
  ASSERT_TRUE(image->AddPNG(1.0f, kTwoPixelPng, sizeof kTwoPixelPng));
  EXPECT_EQ(image->GetWidth(), 2u);
  EXPECT_EQ(image->GetHeight(), 1u);
  int width = 0, height = 0;
  const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 128};
  EXPECT_EQ(bytesOf(image->GetAsBitmap(1.0f, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, width, height)),
            pixels);

  // Written out and read back: the same pixels; without transparency, every alpha is 0xFF.
  width = height = 0;
  // Width and height were just cleared, so the sizes checked below must have been written by
  // GetAsPNG.
  const std::vector<uint8_t> png = bytesOf(image->GetAsPNG(1.0f, true, width, height));
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  // The hex escape ends at P, which is no hex digit, so the literal is the four bytes that open a
  // PNG.
  EXPECT_EQ(std::string(png.begin(), png.begin() + 4), "\x89PNG");
  CefRefPtr<CefImage> again = CefImage::CreateImage();
  // The scale factor is the caller's to give: the same two pixels added at 2.0 are one DIP wide.
  ASSERT_TRUE(again->AddPNG(2.0f, png.data(), png.size()));
  EXPECT_EQ(again->GetWidth(), 1u) << "2 pixels at scale factor 2";
  EXPECT_EQ(bytesOf(again->GetAsBitmap(2.0f, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, width, height)),
            pixels);
  const std::vector<uint8_t> flat = bytesOf(image->GetAsPNG(1.0f, false, width, height));
  CefRefPtr<CefImage> flattened = CefImage::CreateImage();
  ASSERT_TRUE(flattened->AddPNG(1.0f, flat.data(), flat.size()));
  // Index 7 is the alpha of the second pixel, 128 in the original. It must have been written as
  // 255 when the transparency was dropped.
  EXPECT_EQ(bytesOf(flattened->GetAsBitmap(1.0f, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, width, height))[7],
            255);
}

TEST(ImageTest, JpegIsReadAndWrittenWithoutTransparency) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  // An alpha of 64 makes sure there is transparency to lose. JPEG is lossy, so further down the
  // size and the alpha are compared and the colours are not.
  const std::vector<uint8_t> half = solid(8, 8, {0, 128, 255, 64});
  ASSERT_TRUE(image->AddBitmap(1.0f, 8, 8, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, half.data(), half.size()));
  int width = 0, height = 0;
  const std::vector<uint8_t> jpeg = bytesOf(image->GetAsJPEG(1.0f, 100, width, height));
  ASSERT_GT(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8) << "a JPEG's start-of-image marker";
  EXPECT_EQ(width, 8);
  const std::vector<uint8_t> low = bytesOf(image->GetAsJPEG(1.0f, 0, width, height));
  EXPECT_FALSE(low.empty());
  EXPECT_LT(low.size(), jpeg.size()) << "quality 0 compresses harder than 100";

  CefRefPtr<CefImage> read = CefImage::CreateImage();
  ASSERT_TRUE(read->AddJPEG(1.0f, jpeg.data(), jpeg.size()));
  const std::vector<uint8_t> pixels =
      bytesOf(read->GetAsBitmap(1.0f, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, width, height));
  ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
  EXPECT_EQ(pixels[3], 255) << "JPEG has no transparency";
  // Each reader takes its own format and does not fall back to the other, so the caller has to
  // know which kind of data it holds.
  EXPECT_FALSE(read->AddPNG(1.0f, jpeg.data(), jpeg.size())) << "JPEG data is no PNG";
  EXPECT_FALSE(read->AddJPEG(1.0f, kTwoPixelPng, sizeof kTwoPixelPng)) << "PNG data is no JPEG";
}

// Encoded data comes from pages: it is refused when it does not decode, and a header claiming more
// pixels than an image may have is refused before any pixel is decoded.
TEST(ImageTest, EncodedDataThatDoesNotDecodeIsRefused) {
  const std::string garbage = "not an image at all";
  // 40 bytes hold the 8-byte signature, the whole 25-byte header chunk and 7 bytes of the next
  // chunk. The size can be read but the pixel data is cut off.
  const std::string truncated(reinterpret_cast<const char*>(kTwoPixelPng), 40);
  // 100000 x 100000 is 10^10 pixels, or 40 GB at 4 bytes each, claimed by a few dozen bytes of
  // input.
  const std::string huge = claimedPng(100000, 100000);
  for (const std::string* data : {&garbage, &truncated, &huge}) {
    CefRefPtr<CefImage> image = CefImage::CreateImage();
    EXPECT_FALSE(image->AddPNG(1.0f, data->data(), data->size()));
    EXPECT_FALSE(image->AddJPEG(1.0f, data->data(), data->size()));
    EXPECT_TRUE(image->IsEmpty());
  }
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  // Three calls with one bad argument each: no data, no size, and a scale factor of 0 with an
  // otherwise good PNG.
  EXPECT_FALSE(image->AddPNG(1.0f, nullptr, 10));
  EXPECT_FALSE(image->AddPNG(1.0f, kTwoPixelPng, 0));
  EXPECT_FALSE(image->AddPNG(0.0f, kTwoPixelPng, sizeof kTwoPixelPng));
}

// Any browser-process thread may use an image.
TEST(ImageTest, ThreadsAddAndReadAtOnce) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs. Each
    // thread has a scale factor of its own, from 1 to 4, so the threads share the image but never
    // each other's representation.
    threads.emplace_back([image, t] {
      const int side = 2 * (t + 1);
      const std::vector<uint8_t> pixels = solid(side, side, {static_cast<uint8_t>(t), 0, 0, 255});
      for (int i = 0; i < 20; ++i) {
        image->AddBitmap(static_cast<float>(t + 1), side, side, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE,
                         pixels.data(), pixels.size());
        float actual;
        int width, height;
        // The answer is not checked; the call is there to read the list while other threads add to
        // it and remove from it.
        image->GetRepresentationInfo(static_cast<float>(t + 1), actual, width, height);
        image->RemoveRepresentation(static_cast<float>(t + 1));
      }
    });
  }
  for (auto& t : threads) t.join();
  // Each thread's last step removes what it added, so after the joins anything left over would
  // mean that concurrent changes had lost an update.
  EXPECT_TRUE(image->IsEmpty()) << "every add was removed again";
}

}  // namespace
