// The renderer's image cache: decoded image files keyed by the name the host drew them with.
//
// A direct-mapped table of 1000 slots, each empty or leading to one entry; an entry holds its
// own copy of the name and the decoded image, pixels ready for glDrawPixels. A name that takes a
// slot over drops the entry the slot led to, so the cache never holds more than one entry a slot
// (a name whose slot was taken is decoded again when it comes back). The entries' pixels share a
// budget of bytes: when an image brings the total above it, the entries drawn least recently go
// first, until the total fits again or the new image is alone.
#pragma once

#include "kelwin/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CachedImage {
    int32_t byteCount = 0; // 4 x width x height
    int32_t width = 0;
    int32_t height = 0;
    std::vector<BYTE> pixels; // B, G, R, A; bottom row first, each row left to right
};

class CImageCache {
public:
    static constexpr int kSlots = 1000;
    static constexpr size_t kDefaultBudget = size_t(256) << 20;

    CImageCache();

    // The slot of a name: the one-at-a-time hash of its first 10 bytes, modulo the slot count.
    static int _hashImageName(const char* name);
    // The image drawn under `name`, or null when its slot leads to another name or to nothing;
    // a found image counts as drawn now.
    const CachedImage* find(const char* name);
    // Keeps `image` under `name` unless the name is found already; the image now found under it.
    const CachedImage* add(const char* name, std::unique_ptr<CachedImage> image);
    size_t entryCount() const { return m_entries.size(); }
    // The pixel bytes the entries hold.
    size_t byteCount() const { return m_bytes; }
    size_t budget() const { return m_budget; }
    // A smaller budget drops entries at once, least recently drawn first.
    void setBudget(size_t bytes);
    void clear();

private:
    struct Entry {
        std::string fileName;
        std::unique_ptr<CachedImage> image;
        int slot;
        uint64_t lastUse;
    };
    void _remove(size_t index);
    void _fitBudget(size_t keep);

    int32_t m_slots[kSlots];
    std::vector<Entry> m_entries;
    size_t m_bytes = 0;
    size_t m_budget = kDefaultBudget;
    uint64_t m_clock = 0;
};
