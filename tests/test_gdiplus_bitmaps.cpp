// GDI+ bitmaps from files as the module uses them: 32bppARGB bytes (B, G, R, A, straight alpha,
// top row first), whole or in part.
#include "ImageFiles.h"
#include "TempFolder.h"
#include "kelwin/kelwin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Widens byte by byte, which gives the right name for ASCII paths only; the bytes of a UTF-8
// sequence would each become a character of their own.
std::u16string wide(const std::string& narrow) { return std::u16string(narrow.begin(), narrow.end()); }

// The caller owns the bitmap and gives it back with GdipDisposeImage. The status goes out
// separately so that a test can check it before using the pointer.
GpBitmap* fromFile(const std::string& path, GpStatus* status)
{
    GpBitmap* bitmap = nullptr;
    const std::u16string name = wide(path);
    *status = GdipCreateBitmapFromFile(reinterpret_cast<const WCHAR*>(name.c_str()), &bitmap);
    return bitmap;
}

} // namespace

TEST(GdiplusBitmaps, FileBitmapsHold32bppArgbTopRowFirst)
{
    TempFolder temp;
    const Picture picture{3, 2, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {10, 20, 30, 255},
                                 {40, 50, 60, 255}, {70, 80, 90, 1}}};
    const std::string path = (temp.path() / "p.png").string();
    ASSERT_TRUE(writePng(path, picture));
    GpStatus status = GenericError;
    GpBitmap* bitmap = fromFile(path, &status);
    ASSERT_EQ(Ok, status);
    UINT width = 0, height = 0;
    EXPECT_EQ(Ok, GdipGetImageWidth(bitmap, &width));
    EXPECT_EQ(Ok, GdipGetImageHeight(bitmap, &height));
    EXPECT_EQ(3u, width);
    EXPECT_EQ(2u, height);

    BitmapData data{};
    // A null rectangle locks the whole bitmap. Three pixels of 4 bytes make the stride 12, and two
    // rows make the 24 bytes copied below.
    ASSERT_EQ(Ok, GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data));
    EXPECT_EQ(12, data.Stride);
    EXPECT_EQ(PixelFormat32bppARGB, data.PixelFormat);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data.Scan0), static_cast<const uint8_t*>(data.Scan0) + 24);
    EXPECT_EQ(picture.bgra(), bytes);
    EXPECT_EQ(Ok, GdipBitmapUnlockBits(bitmap, &data));

    // A part of the bitmap: its first pixel, the bitmap's stride.
    const GpRect part{1, 1, 2, 1};
    ASSERT_EQ(Ok, GdipBitmapLockBits(bitmap, &part, ImageLockModeRead, PixelFormat32bppARGB, &data));
    EXPECT_EQ(2u, data.Width);
    // The part starts at column 1 of row 1, which is byte 1 * 12 + 1 * 4 = 16, and its two pixels
    // are 8 bytes.
    EXPECT_EQ(0, std::memcmp(data.Scan0, picture.bgra().data() + 16, 8));
    EXPECT_EQ(Ok, GdipBitmapUnlockBits(bitmap, &data));
    EXPECT_EQ(Ok, GdipDisposeImage(bitmap));
    // The address of data serves only as a recognisable non-null value and is never used as a
    // bitmap; a null start could not show whether the call had written null.
    GpBitmap* untouched = reinterpret_cast<GpBitmap*>(&data);
    EXPECT_EQ(InvalidParameter, GdipCreateBitmapFromFile(nullptr, &untouched));
    EXPECT_EQ(reinterpret_cast<GpBitmap*>(&data), untouched) << "without a name the variable is left alone";
}
