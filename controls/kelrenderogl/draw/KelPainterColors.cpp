// Colours and the pen: the paint record every outline, fill and text draws with, and the switch
// of the current GL colour between pen and fill. Pen width and stipple are GL state of the
// current context, applied when the pen is set.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "KelPainter2D.h"

#include "KelGlLineFlags.h"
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

int KelPainter2D::_setColor(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int lineType)
{
    // Width and stipple cannot change between glBegin and glEnd: close an open primitive first.
    bool interrupted = false;
    _issueBufferedLine();
    if (m_inMoveTo && m_lineBegun) {
        m_host.painterFinalizeLines();
        KEL_LOG(kellog::kTrace, getRendererId(), "Changing render pen while drawing.");
        interrupted = true;
    }

    m_paint.m_penWidth = width == 0 ? 1.0f : static_cast<float>(width);
    glLineWidth(m_paint.m_penWidth);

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
    KelVectorExportPen(m_paint.m_penWidth, kelgl::lineStippleEnabled() ? TRUE : FALSE);

    storeUnits(m_paint.m_penColor, r, g, b, a);
    glColor4f(m_paint.m_penColor[0], m_paint.m_penColor[1], m_paint.m_penColor[2], m_paint.m_penColor[3]);

    // A strip goes on from its last point in the new pen; separate segments stay closed.
    if (interrupted && m_lineStrip)
        m_host.painterMoveTo(m_lastPoint.x, m_lastPoint.y, RAL_LINE_STRIP);
    return 0;
}

int KelPainter2D::getColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a, int which)
{
    switch (which) {
    case 0:
        loadBytes(m_paint.m_penColor, r, g, b, a);
        return 0;
    case 2:
        _getFillColor(r, g, b, a);
        return 0;
    default:
        KEL_LOG(kellog::kError, getRendererId(), "ERROR: getColor(%d) not implemented yet\n", which);
        return 1;
    }
}

void KelPainter2D::_getFillColor(BYTE* r, BYTE* g, BYTE* b, BYTE* a)
{
    loadBytes(m_paint.m_fillColor, r, g, b, a);
    KEL_LOG(kellog::kTrace, getRendererId(), "<---> r:%d g:%d b:%d a:%d\n", *r, *g, *b, *a);
}

void KelPainter2D::setFillColor(BYTE r, BYTE g, BYTE b, BYTE a) { storeUnits(m_paint.m_fillColor, r, g, b, a); }

void KelPainter2D::setTextColor(BYTE r, BYTE g, BYTE b, BYTE a) { storeUnits(m_paint.m_textColor, r, g, b, a); }

void KelPainter2D::_useFillColor()
{
    glColor4f(m_paint.m_fillColor[0], m_paint.m_fillColor[1], m_paint.m_fillColor[2], m_paint.m_fillColor[3]);
}

void KelPainter2D::_restoreColor()
{
    KEL_LOG(kellog::kTrace, getRendererId(), "<--->\n");
    glColor4f(m_paint.m_penColor[0], m_paint.m_penColor[1], m_paint.m_penColor[2], m_paint.m_penColor[3]);
}
