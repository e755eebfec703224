// Colours and the pen: the state every outline, fill and text draws with, and the switch of the
// current GL colour between pen and fill.
//
// Between operations the current GL colour is the pen colour; a fill takes the fill colour with
// _useFillColor and hands the pen colour back with _restoreColor. Pen width and stipple are GL
// state of the current context, applied when the pen is set.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelGlScopes.h"
#include "KelLog.h"

#include <GL/gl.h>

namespace {

float toUnit(BYTE c) { return static_cast<float>(c / 255.0); }

BYTE toByte(float f) { return static_cast<BYTE>(f * 255.0f); }

void storeUnits(float out[4], BYTE r, BYTE g, BYTE b, BYTE a)
{
    out[0] = toUnit(r);
    out[1] = toUnit(g);
    out[2] = toUnit(b);
    out[3] = toUnit(a);
}

void loadBytes(const float in[4], BYTE* r, BYTE* g, BYTE* b, BYTE* a)
{
    *r = toByte(in[0]);
    *g = toByte(in[1]);
    *b = toByte(in[2]);
    *a = toByte(in[3]);
}

// Stipple patterns of line types 1 to 7 (repeat factor 1); type 0 is solid.
const GLushort kStipplePatterns[8] = {0xFFFF, 0x00FF, 0x3333, 0x3CFF, 0xCCFF, 0x003F, 0x03FF, 0x0303};

} // namespace

int CRendererOgl::setColor(BYTE r, BYTE g, BYTE b, BYTE a) { return _setColor(r, g, b, a, 0, 0); }

int CRendererOgl::setPen(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType)
{
    return _setColor(r, g, b, a, width, lineType);
}

int CRendererOgl::_setColor(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> setColor %d %d %d %d width=%d \"%s\"\n", r, g, b, a, width,
            lineType == 0 ? "solid" : "dot");
    KEL_GL_CHECK_OPERATION();
    _enterAfterBarrier();

    // Width and stipple cannot change between glBegin and glEnd: close an open primitive first.
    bool interrupted = false;
    _issueBufferedLine();
    if (m_inMoveTo && m_lineBegun) {
        finalizeLineTos();
        KEL_LOG(kellog::kTrace, getRendererId(), "Changing render pen while drawing.");
        interrupted = true;
    }

    m_penWidth = width == 0 ? 1.0f : static_cast<float>(width);
    glLineWidth(m_penWidth);

    const unsigned type = static_cast<unsigned>(lineType);
    if (type == 0) {
        glLineStipple(1, kStipplePatterns[0]);
        kelgl::setLineStipple(false);
    } else if (type < 8) {
        kelgl::setLineStipple(true);
        glLineStipple(1, kStipplePatterns[type]);
    } else {
        KEL_LOG(kellog::kError, getRendererId(), "ERROR: Line type(%d) not implemented yet\n", lineType);
    }
    KelVectorExportPen(m_penWidth, kelgl::lineStippleEnabled() ? TRUE : FALSE);

    storeUnits(m_penColor, r, g, b, a);
    glColor4f(m_penColor[0], m_penColor[1], m_penColor[2], m_penColor[3]);

    // A strip goes on from its last point in the new pen; separate segments stay closed.
    if (interrupted && m_lineStrip)
        moveTo(m_lastPoint.x, m_lastPoint.y, RAL_LINE_STRIP);
    return 0;
}

int CRendererOgl::getColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a, int which)
{
    _enter();
    if (r == nullptr || g == nullptr || b == nullptr || a == nullptr) {
        KEL_LOG(kellog::kError, getRendererId(), "ERROR: getColor(%d) needs four outputs\n", which);
        return 1;
    }
    switch (which) {
    case 0:
        loadBytes(m_penColor, r, g, b, a);
        return 0;
    case 2:
        _getFillColor(r, g, b, a);
        return 0;
    default:
        KEL_LOG(kellog::kError, getRendererId(), "ERROR: getColor(%d) not implemented yet\n", which);
        return 1;
    }
}

void CRendererOgl::_getFillColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a)
{
    loadBytes(m_fillColor, r, g, b, a);
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> r:%d g:%d b:%d a:%d\n", *r, *g, *b, *a);
}

int CRendererOgl::setFillColor(BYTE r, BYTE g, BYTE b, BYTE a)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> r:%d g:%d b:%d a:%d\n", r, g, b, a);
    storeUnits(m_fillColor, r, g, b, a);
    return 0;
}

int CRendererOgl::setTextColor(BYTE r, BYTE g, BYTE b, BYTE a)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> setTextColor r:%d g:%d b:%d a:%d\n", r, g, b, a);
    storeUnits(m_textColor, r, g, b, a);
    return 0;
}

int CRendererOgl::setBackColor(BYTE r, BYTE g, BYTE b, BYTE a)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> setTextBackColor r:%d g:%d b:%d a:%d\n", r, g, b, a);
    m_backColor[0] = r;
    m_backColor[1] = g;
    m_backColor[2] = b;
    m_backColor[3] = a;
    return 0;
}

int CRendererOgl::setClearColor(BYTE r, BYTE g, BYTE b, BYTE a)
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> r:%d g:%d b:%d a:%d\n", r, g, b, a);
    KEL_GL_CHECK_OPERATION();
    _enterAfterBarrier();
    m_clearColor[0] = r;
    m_clearColor[1] = g;
    m_clearColor[2] = b;
    m_clearColor[3] = a;
    _setGlClearColor(toUnit(r), toUnit(g), toUnit(b), toUnit(a));
    return 0;
}

void CRendererOgl::_useFillColor() { glColor4f(m_fillColor[0], m_fillColor[1], m_fillColor[2], m_fillColor[3]); }

void CRendererOgl::_restoreColor()
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    glColor4f(m_penColor[0], m_penColor[1], m_penColor[2], m_penColor[3]);
}
