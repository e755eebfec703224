// The platform's GDI+ bitmaps as the module uses them: a file decoded into 32bppARGB bytes (B,
// G, R, A, straight alpha, top row first), locks and their misuse, and handles that are no
// (longer a) bitmap.
#include "ImageFiles.h"
#include "TempFolder.h"
#include "kelwin/kelwin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::u16string wide(const std::string& narrow) { return std::u16string(narrow.begin(), narrow.end()); }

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
    EXPECT_EQ(0, std::memcmp(data.Scan0, picture.bgra().data() + 16, 8));
    EXPECT_EQ(Ok, GdipBitmapUnlockBits(bitmap, &data));
    EXPECT_EQ(Ok, GdipDisposeImage(bitmap));
}

TEST(GdiplusBitmaps, MisuseIsRefusedWithItsStatus)
{
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(Ok, GdipCreateBitmapFromScan0(4, 3, 0, PixelFormat32bppARGB, nullptr, &bitmap));
    BitmapData data{};
    const GpRect outside{2, 0, 3, 1}, empty{0, 0, 0, 1}, negative{-1, 0, 1, 1};
    const struct {
        const char* name;
        const GpRect* rect;
        UINT flags;
        PixelFormat format;
        GpStatus status;
    } locks[] = {
        {"a rectangle past the right edge", &outside, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"an empty rectangle", &empty, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"a negative origin", &negative, ImageLockModeRead, PixelFormat32bppARGB, InvalidParameter},
        {"another pixel format", nullptr, ImageLockModeRead, PixelFormat32bppPARGB, NotImplemented},
        {"a caller's buffer", nullptr, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppARGB,
         NotImplemented},
        {"no access mode", nullptr, 0, PixelFormat32bppARGB, NotImplemented},
    };
    for (const auto& c : locks)
        EXPECT_EQ(c.status, GdipBitmapLockBits(bitmap, c.rect, c.flags, c.format, &data)) << c.name;

    EXPECT_EQ(WrongState, GdipBitmapUnlockBits(bitmap, &data));
    ASSERT_EQ(Ok, GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data));
    EXPECT_EQ(WrongState, GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data));
    EXPECT_EQ(Ok, GdipBitmapUnlockBits(bitmap, &data));

    EXPECT_EQ(Ok, GdipDisposeImage(bitmap));
    UINT width = 0;
    EXPECT_EQ(InvalidParameter, GdipGetImageWidth(bitmap, &width)) << "a disposed bitmap";
    EXPECT_EQ(InvalidParameter, GdipDisposeImage(bitmap)) << "disposed twice";
    int notABitmap = 0;
    EXPECT_EQ(InvalidParameter, GdipDisposeImage(reinterpret_cast<GpImage*>(&notABitmap)));
    EXPECT_EQ(InvalidParameter, GdipCreateBitmapFromFile(nullptr, &bitmap));
    EXPECT_EQ(nullptr, bitmap);
}
