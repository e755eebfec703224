// The renderer's image cache: decoded image files keyed by the name the host drew them with.
//
// A direct-mapped table of 1000 slots, each empty or leading to one entry; an entry holds its
// own copy of the name and the decoded image, pixels ready for glDrawPixels. A name whose slot
// has been taken over by a later name is decoded again when it comes back; the entry it had
// stays in the array, unreachable. Nothing is removed before clear().
#pragma once

#include "kelwin/types.h"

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

    CImageCache();

    // The slot of a name: the one-at-a-time hash of its first 10 bytes, modulo the slot count.
    static int _hashImageName(const char* name);
    // The image drawn under `name`, or null when its slot leads to another name or to nothing.
    const CachedImage* find(const char* name) const;
    // Keeps `image` under `name` unless the name is found already; the image now found under it.
    const CachedImage* add(const char* name, std::unique_ptr<CachedImage> image);
    // Every entry, reachable or not.
    size_t entryCount() const { return m_entries.size(); }
    void clear();

private:
    struct Entry {
        std::string fileName;
        std::unique_ptr<CachedImage> image;
    };
    int32_t m_slots[kSlots];
    std::vector<Entry> m_entries;
};
