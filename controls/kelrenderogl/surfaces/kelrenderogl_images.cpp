// Image files drawn at a pixel position: decoded once per name through GDI+ into the image
// cache, then drawn with glDrawPixels at every call.
//
// The picture's lower-left corner is at (x, y): the cached rows run bottom-up, as glDrawPixels
// reads them, each row left to right. The raster position of a corner outside the view is
// invalid, and OpenGL would then drop the whole picture; such a picture is placed from a valid
// position instead, so the viewport and the clip rectangle cut it as they cut everything else.
// Decoding failures leave an empty image under the name, so a broken file costs one attempt.
// What the cache keeps is bounded by its slots and its byte budget (IRenderFeatures
// KEL_FEATURE_IMAGE_CACHE_MEGABYTES): an image dropped from it is decoded again when drawn.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelImages.h"
#include "KelLog.h"
#include "KelRasterPosition.h"
#include "KelVectorText.h"

#include <GL/gl.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

// The image cache.

CImageCache::CImageCache() { std::fill(std::begin(m_slots), std::end(m_slots), -1); }

int CImageCache::_hashImageName(const char* name)
{
    uint32_t h = 0;
    for (int i = 0; i < 10 && name[i] != '\0'; ++i) {
        h = (h + static_cast<unsigned char>(name[i])) * 1025u;
        h ^= h >> 6;
    }
    h *= 9u;
    h ^= h >> 11;
    h *= 32769u;
    return static_cast<int>(h % kSlots);
}

const CachedImage* CImageCache::find(const char* name)
{
    const int32_t index = m_slots[_hashImageName(name)];
    if (index < 0 || m_entries[index].fileName != name)
        return nullptr;
    m_entries[index].lastUse = ++m_clock;
    return m_entries[index].image.get();
}

const CachedImage* CImageCache::add(const char* name, std::unique_ptr<CachedImage> image)
{
    if (const CachedImage* known = find(name))
        return known;
    const int slot = _hashImageName(name);
    if (m_slots[slot] >= 0)
        _remove(static_cast<size_t>(m_slots[slot]));
    m_bytes += image->pixels.size();
    m_entries.push_back(Entry{name, std::move(image), slot, ++m_clock});
    m_slots[slot] = static_cast<int32_t>(m_entries.size() - 1);
    _fitBudget(m_entries.size() - 1);
    return m_entries[static_cast<size_t>(m_slots[slot])].image.get();
}

void CImageCache::setBudget(size_t bytes)
{
    m_budget = bytes;
    _fitBudget(m_entries.size());
}

// The last entry takes the place of the one removed.
void CImageCache::_remove(size_t index)
{
    m_bytes -= m_entries[index].image->pixels.size();
    m_slots[m_entries[index].slot] = -1;
    if (index + 1 != m_entries.size()) {
        m_entries[index] = std::move(m_entries.back());
        m_slots[m_entries[index].slot] = static_cast<int32_t>(index);
    }
    m_entries.pop_back();
}

// Drops the least recently drawn entries, never the one at `keep`, until the pixels fit.
void CImageCache::_fitBudget(size_t keep)
{
    // Entries move as others go: the one kept is told by its name.
    const bool keeping = keep < m_entries.size();
    const std::string kept = keeping ? m_entries[keep].fileName : std::string();
    while (m_bytes > m_budget) {
        size_t oldest = m_entries.size();
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].image->pixels.size() != 0 && !(keeping && m_entries[i].fileName == kept) &&
                (oldest == m_entries.size() || m_entries[i].lastUse < m_entries[oldest].lastUse))
                oldest = i;
        if (oldest == m_entries.size())
            return;
        _remove(oldest);
    }
}

void CImageCache::clear()
{
    std::fill(std::begin(m_slots), std::end(m_slots), -1);
    m_entries.clear();
    m_bytes = 0;
}

namespace {

// File names are UTF-8 here, the encoding Linux file names are given in.
bool toWide(const char* name, std::u16string& out)
{
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    const size_t length = std::strlen(name);
    out.assign(length + 1, u'\0');
    char* in = const_cast<char*>(name);
    size_t inLeft = length;
    char* to = reinterpret_cast<char*>(out.data());
    size_t outLeft = length * sizeof(char16_t);
    const bool converted = iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(converter);
    out.resize(length - outLeft / sizeof(char16_t));
    return converted;
}

// The bitmap's rows bottom-up for glDrawPixels; an empty image when it cannot be read.
std::unique_ptr<CachedImage> readBitmap(GpBitmap* bitmap, GpStatus* status)
{
    auto image = std::make_unique<CachedImage>();
    UINT width = 0, height = 0;
    BitmapData locked = {};
    *status = GdipGetImageWidth(bitmap, &width);
    if (*status == Ok)
        *status = GdipGetImageHeight(bitmap, &height);
    if (*status == Ok)
        *status = GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &locked);
    if (*status != Ok)
        return image;
    // The platform refuses images whose 4 x width x height would not fit an int32.
    const size_t rowBytes = 4 * static_cast<size_t>(width);
    image->pixels.resize(rowBytes * height);
    for (UINT row = 0; row < height; ++row)
        std::memcpy(image->pixels.data() + rowBytes * (height - 1 - row),
                    static_cast<const BYTE*>(locked.Scan0) + static_cast<ptrdiff_t>(row) * locked.Stride, rowBytes);
    GdipBitmapUnlockBits(bitmap, &locked);
    image->width = static_cast<int32_t>(width);
    image->height = static_cast<int32_t>(height);
    image->byteCount = static_cast<int32_t>(rowBytes * height);
    return image;
}

} // namespace

std::unique_ptr<CachedImage> KelImages::_decodeImage(const char* fileName, int logId)
{
    std::u16string wide;
    GpStatus status = InvalidParameter;
    GpBitmap* bitmap = nullptr;
    if (toWide(fileName, wide))
        status = GdipCreateBitmapFromFile(reinterpret_cast<const WCHAR*>(wide.c_str()), &bitmap);
    std::unique_ptr<CachedImage> image;
    if (status == Ok)
        image = readBitmap(bitmap, &status);
    if (bitmap != nullptr)
        GdipDisposeImage(bitmap);
    if (status == ValueOverflow)
        KEL_LOG(kellog::kError, logId,
                "ERROR drawImage: %s is larger than %d pixels a side or %d pixels in all, or than its file can "
                "hold, not drawn\n",
                fileName, KEL_IMAGE_MAX_SIDE, KEL_IMAGE_MAX_PIXELS);
    else if (status != Ok)
        KEL_LOG(kellog::kError, logId, "ERROR drawImage: cannot decode %s (GDI+ status %d), not drawn\n",
                fileName, status);
    if (status != Ok)
        return std::make_unique<CachedImage>();
    return image;
}

void KelImages::draw(const char* fileName, int x, int y, int logId)
{
    const CachedImage* image = m_cache.find(fileName);
    if (image == nullptr)
        image = m_cache.add(fileName, _decodeImage(fileName, logId));
    if (image->byteCount == 0)
        return;
    if (kelVectorImage(static_cast<float>(x), static_cast<float>(y), image->width, image->height,
                       image->pixels.data(), false))
        return;
    kelRasterPosition(static_cast<float>(x), static_cast<float>(y));
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glDrawPixels(image->width, image->height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, image->pixels.data());
    glPopClientAttrib();
}
