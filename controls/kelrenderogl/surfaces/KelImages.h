// Image files drawn at a pixel position (kelrenderogl_images.cpp): the renderer's image cache
// and the decoding that fills it. The renderer's drawImage slot checks its arguments and traces;
// the picture is drawn here.
#pragma once

#include "KelImageCache.h"

class KelImages {
public:
    // The picture of `fileName` with its lower-left corner at (x, y), decoded on first use;
    // errors are recorded under `logId`.
    void draw(const char* fileName, int x, int y, int logId);
    CImageCache& cache() { return m_cache; }

private:
    std::unique_ptr<CachedImage> _decodeImage(const char* fileName, int logId);

    CImageCache m_cache;
};
