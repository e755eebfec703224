// A display-list font: a GDI font made from a font description and turned into 256 OpenGL
// display lists, one per character code 0-255, each drawing its glyph bitmap at the raster
// position and moving the position on by the glyph's advance.
//
// The lists belong to the GL context current while the font is built and destroyed.
#pragma once

#include "kelwin/kelwin.h"

class KelDisplayListFont {
public:
    // Never fails; IsValid tells whether the lists can be used. isPointFont has no effect.
    KelDisplayListFont(int rendererId, const LOGFONTA* desc, bool isPointFont, HDC hdc);
    virtual ~KelDisplayListFont();
    KelDisplayListFont(const KelDisplayListFont&) = delete;
    KelDisplayListFont& operator=(const KelDisplayListFont&) = delete;

    bool IsValid();
    // Makes the font the one drawn (the list base) and the DC's font (for measuring).
    void Activate(HDC hdc);

    // No position check: draws what of the glyph shows, also left of or above the viewport.
    void RenderSingleCharacter(float x, float y, const char* c);
    void RenderSingleCharacter(float x, float y, const WCHAR* c);
    // Refuses negative positions with an error record.
    void RenderString(float x, float y, const char* s, int len);
    void RenderString(float x, float y, const WCHAR* s, int len);

    const LOGFONTA& logFont() const { return m_logFont; }

private:
    bool _refused(float x, float y);
    void _callCodes(const WCHAR* s, int len);

    int m_iListBase = 0;
    int m_iNumGlyphs = 256;
    LOGFONTA m_logFont;
    HFONT m_hFont = nullptr;
    bool m_bValid = false;
    int m_rendererId;
};
