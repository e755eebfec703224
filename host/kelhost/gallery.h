// The pages of `kelhost gallery`: one picture per family of primitives. A page lives in the
// file of its subsystem and registers itself with KELHOST_GALLERY_PAGE; the gallery writes it as
// NAME.png and places it on the contact sheet in the order of its `order` number (the 2D
// families take 10 to 50; later families take the numbers after them).
//
//     void drawFontsPage(const GalleryCanvas& canvas) { ... }
//     KELHOST_GALLERY_PAGE(fonts, 60, drawFontsPage);
#pragma once

#include "IRenderer.h"
#include "IRenderer3D.h"

#include <vector>

// What a page draws with, inside an open frame whose viewport is the whole page, cleared to the
// gallery's background. Pages leave the renderer's state as they found it only where the next
// page would notice (clip rectangles, viewports, smoothing).
struct GalleryCanvas {
    IRenderer3* renderer;
    IRenderer3D2* renderer3D;
    int width, height;
};

struct GalleryPage {
    const char* name;
    int order;
    void (*draw)(const GalleryCanvas& canvas);
};

// Names are unique: a second page of the same name stops kelhost at its start.
bool registerGalleryPage(const GalleryPage& page);
// Every registered page, in order.
std::vector<GalleryPage> galleryPages();

#define KELHOST_GALLERY_PAGE(id, order, draw) \
    static const bool kelhostGalleryPage_##id = registerGalleryPage(GalleryPage{#id, order, draw})
