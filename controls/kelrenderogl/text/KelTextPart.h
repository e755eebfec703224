// Text in the current font of the font cache: a label placed by its alignment, on an opaque box
// where it is not transparent, turned by the font's escapement or stacked one character a line,
// waiting in the draw queue's label batch where it may; and measuring. The slots validate,
// trace and make the context current, then hand their work here.
#pragma once

#include "KelFont.h"

class KelFontCache;
class KelTextBatch;
class KelTextHost;

class KelTextPart {
public:
    KelTextPart(KelTextHost& host, KelFontCache& fonts) : m_host(host), m_fonts(fonts) {}
    KelTextPart(const KelTextPart&) = delete;
    KelTextPart& operator=(const KelTextPart&) = delete;

    // The extent of a string in the current font (0 x 0 and 1 without one); `len` -1 reads to
    // the terminator.
    template <typename Char>
    int getTextExtentTmpl(const Char* s, int len, int* width, int* height, unsigned align);
    // Draws n characters at (x, y), the current font there and the context current; labels
    // that may wait go to `labels`.
    template <typename Char>
    void draw(float x, float y, const Char* s, int n, bool transparent, unsigned align, KelTextBatch& labels);

private:
    // The device, colour and batch the current font's text goes to.
    KelTextTarget _textTarget();
    void _setTextAlign(float* x, float* y, unsigned align, int width, int height);
    template <typename Char>
    void _textColumn(float x, float y, const Char* s, int n, bool transparent, KelTextBatch* batch);
    template <typename Char>
    void _textRow(float x, float y, const Char* s, int n, bool transparent, unsigned align, KelTextBatch* batch);

    KelTextHost& m_host;
    KelFontCache& m_fonts;
};
