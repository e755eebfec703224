// What the renderer gives its 3D face: the 3D face asks for nothing else of it.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelGlState.h"
#include "KelTextureFont.h"


int CRendererOgl::sceneRendererId() { return m_rendererId; }

bool CRendererOgl::enterScene() { return _enterAfterBarrier(); }

void CRendererOgl::drawWaiting2D() { m_queue.barrier(); }

void CRendererOgl::sceneViewport(int* x, int* y, int* width, int* height) { getViewport(x, y, width, height); }

void CRendererOgl::sceneGlViewport(int out[4])
{
    const int* viewport = _view().viewport;
    for (int i = 0; i < 4; ++i)
        out[i] = viewport[i];
}

bool CRendererOgl::sceneTargetRect(RECT* out) { return m_target.rect(out); }

int CRendererOgl::setSceneColor(BYTE r, BYTE g, BYTE b, BYTE a) { return setColor(r, g, b, a); }

int CRendererOgl::setSceneFillColor(BYTE r, BYTE g, BYTE b, BYTE a) { return setFillColor(r, g, b, a); }

int CRendererOgl::setScenePen(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType, bool keepRendererPen)
{
    if (!keepRendererPen)
        return setPen(r, g, b, a, width, lineType);
    // A pen set while a display list compiles goes into the list only: what the renderer draws
    // 2D with afterwards is the pen it had.
    const KelPaintRecord kept = *this;
    const int result = setPen(r, g, b, a, width, lineType);
    static_cast<KelPaintRecord&>(*this) = kept;
    return result;
}

bool CRendererOgl::sceneFastPaths() { return _fastPaths(); }

bool CRendererOgl::sceneLineSmoothing() { return m_lineSmoothing; }

bool CRendererOgl::surfaceMarkersFirst() { return m_surfaceMarkersFirst; }

void CRendererOgl::hostHadTheContext()
{
    kelgl::forgetTrackedFlags();
    m_target.view.forget();
}

CTextureFont* CRendererOgl::sceneGlyphFont()
{
    const KelFontEntry* entry = m_fonts.current();
    CTextureFont* font = entry != nullptr && entry->font != nullptr ? entry->font->glyphTexture() : nullptr;
    return font != nullptr && font->IsValid() ? font : nullptr;
}
