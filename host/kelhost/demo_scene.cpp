// The demo picture. Areas are filled with the renderer's clear() inside clip rectangles and
// viewports, whose scissor boxes bound the clear; the clear colour is set with OpenGL directly.
#include "demo_scene.h"

#include <GL/gl.h>

namespace {

void fillClip(IRenderer3* renderer, const RECT& area, float r, float g, float b)
{
    renderer->setClipRect(&area);
    glClearColor(r, g, b, 1.0f);
    renderer->clear();
    renderer->resetClipRect();
}

// A crosshair cursor: two one-pixel bars through (x, y).
void drawCursor(IRenderer3* renderer, int x, int y, int width, int height)
{
    fillClip(renderer, RECT{0, y, width, y + 1}, 1.0f, 1.0f, 1.0f);
    fillClip(renderer, RECT{x, 0, x + 1, height}, 1.0f, 1.0f, 1.0f);
}

} // namespace

void drawDemoScene(IRenderer3* renderer, int width, int height)
{
    glClearColor(0.12f, 0.14f, 0.18f, 1.0f);
    renderer->clear();

    // A panel with its own viewport: its scissor keeps the clear inside it.
    const int panelX = width / 2, panelY = height / 2;
    renderer->setViewport(panelX, panelY, width - panelX - 16, height - panelY - 16, 0, 0, width, height);
    glClearColor(0.10f, 0.45f, 0.50f, 1.0f);
    renderer->clear();
    renderer->setViewport(0, 0, width, height, 0, 0, width, height);

    fillClip(renderer, RECT{16, 16, width / 2 - 8, height / 2 - 8}, 0.95f, 0.55f, 0.15f);
    fillClip(renderer, RECT{16, height / 2 + 8, width / 2 - 8, height - 16}, 0.35f, 0.30f, 0.65f);

    // The static picture is saved; a cursor drawn over it is wiped by restoring it, and the
    // cursor is drawn again at its new place, as a host moves a crosshair without redrawing.
    renderer->saveBackground();
    drawCursor(renderer, width / 4, height / 4, width, height);
    renderer->restoreSavedBackground();
    drawCursor(renderer, width * 3 / 4, height * 3 / 4, width, height);
}
