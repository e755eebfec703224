// Turns a GDI font into a run of OpenGL display lists, one bitmap per character code, and draws
// text by calling those lists. The constructor builds the font and its lists, and IsValid tells
// whether that worked. Activate must come before drawing, because the render methods set only the
// raster position and rely on the list base already in force. Building, drawing and destruction
// all need the context that holds the lists to be current.
#define KEL_LOG_SOURCE "KelDisplayListFont"

#include "KelDisplayListFont.h"
#include "KelLog.h"
#include "KelRasterPosition.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

KelDisplayListFont::KelDisplayListFont(int rendererId, const LOGFONTA* desc, bool, HDC hdc) : m_rendererId(rendererId)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<--->\n");
    memcpy(&m_logFont, desc, sizeof(m_logFont));
    KEL_LOG(kellog::kFontDetail, m_rendererId,
            "Creating Font H=%d, W=%d, Name=%.32s, CharSet=%d, ClipPrec=%d, Esc=%d, Ital=%d, Or=%d, OutPrec=%d, "
            "P&F=%d, Qual=%d, StkOut=%d, Undr=%d, Weight=%d\n",
            m_logFont.lfHeight, m_logFont.lfWidth, m_logFont.lfFaceName, m_logFont.lfCharSet,
            m_logFont.lfClipPrecision, m_logFont.lfEscapement, m_logFont.lfItalic, m_logFont.lfOrientation,
            m_logFont.lfOutPrecision, m_logFont.lfPitchAndFamily, m_logFont.lfQuality, m_logFont.lfStrikeOut,
            m_logFont.lfUnderline, m_logFont.lfWeight);
    m_hFont = CreateFontIndirectA(&m_logFont);
    if (m_hFont == nullptr)
        return;
    // wglUseFontBitmapsA takes its glyphs from the font selected in the DC, so this must come
    // first. The font stays selected afterwards.
    SelectObject(hdc, m_hFont);
    m_iListBase = static_cast<int>(glGenLists(m_iNumGlyphs));
    glGetError();
    if (wglUseFontBitmapsA(hdc, 0, static_cast<DWORD>(m_iNumGlyphs), static_cast<DWORD>(m_iListBase))) {
        m_bValid = true;
        KEL_LOG(kellog::kFontDetail, m_rendererId, "Successfully created hardware font. base=%d, glyphs=%d\n",
                m_iListBase, m_iNumGlyphs);
    } else {
        // The list names stay reserved after a failure; the destructor gives them back.
        m_bValid = false;
        KEL_LOG(kellog::kError, m_rendererId, "ERROR!!! wglUseFontBitmaps returned an error %d. base=%d, glyphs=%d\n",
                static_cast<int>(GetLastError()), m_iListBase, m_iNumGlyphs);
    }
}

KelDisplayListFont::~KelDisplayListFont()
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> m_iListBase=%d,m_iNumGlyphs=%d\n", m_iListBase, m_iNumGlyphs);
    if (m_iListBase != 0)
        glDeleteLists(static_cast<GLuint>(m_iListBase), m_iNumGlyphs);
    if (m_hFont != nullptr) {
        DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
}

// Asks GL about the first list only, so the answer depends on the current context. A base of 0
// counts as no list and is not passed to glIsList.
bool KelDisplayListFont::IsValid()
{
    const GLboolean isList = m_iListBase != 0 ? glIsList(static_cast<GLuint>(m_iListBase)) : GL_FALSE;
    const bool result = m_bValid && m_hFont != nullptr && m_iListBase != 0 && isList == GL_TRUE;
    KEL_LOG(kellog::kFontDetail, m_rendererId, "Info: b=%d, h=%u, base=%d, IsList=%d, return = %d\n", m_bValid ? 1 : 0,
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hFont)), m_iListBase, isList, result ? 1 : 0);
    return result;
}

void KelDisplayListFont::Activate(HDC hdc)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d\n", m_iListBase);
    // glCallLists adds this base to each character code: with a base of 1000, 'A' (65) calls list
    // 1065.
    glListBase(static_cast<GLuint>(m_iListBase));
    SelectObject(hdc, m_hFont);
}

void KelDisplayListFont::RenderSingleCharacter(float x, float y, const char* c)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d\n", m_iListBase);
    if (c == nullptr)
        return;
    kelRasterPosition(x, y);
    glCallLists(1, GL_UNSIGNED_BYTE, c);
}

void KelDisplayListFont::RenderSingleCharacter(float x, float y, const WCHAR* c)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d\n", m_iListBase);
    if (c == nullptr)
        return;
    kelRasterPosition(x, y);
    _callCodes(c, 1);
}

// True, with a log entry, when either coordinate is negative: (0, 0) passes, (-0.5, 10) does not.
// A NaN fails the comparison and is refused too. Only the RenderString methods ask this.
bool KelDisplayListFont::_refused(float x, float y)
{
    if (x >= 0.0f && y >= 0.0f)
        return false;
    KEL_LOG(kellog::kError, m_rendererId, "BAD TEXT DRAW. fInX=%f, fInY=%f\n", static_cast<double>(x),
            static_cast<double>(y));
    return true;
}

void KelDisplayListFont::RenderString(float x, float y, const char* s, int len)
{
    // The precision is clamped to 0 because printf ignores a negative one and would read on to a
    // terminator, which the string need not have.
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d, %f/%f, str=%.*s\n", m_iListBase,
            static_cast<double>(x), static_cast<double>(y), len > 0 ? len : 0, s != nullptr ? s : "");
    if (s == nullptr || len <= 0 || _refused(x, y))
        return;
    kelRasterPosition(x, y);
    // Reading the chars as unsigned bytes keeps codes above 127 positive, so 0xE4 calls base +
    // 228.
    glCallLists(len, GL_UNSIGNED_BYTE, s);
}

void KelDisplayListFont::RenderString(float x, float y, const WCHAR* s, int len)
{
    KEL_LOG(kellog::kFontTrace, m_rendererId, "<---> Base = %d, %f/%f, str=(%d wide characters)\n", m_iListBase,
            static_cast<double>(x), static_cast<double>(y), len);
    if (s == nullptr || len <= 0 || _refused(x, y))
        return;
    kelRasterPosition(x, y);
    _callCodes(s, len);
}

// Only codes 0-255 have lists in this font; a larger code would call a list of whatever else
// owns that name (another font, a tessellated polygon), so such characters draw nothing.
void KelDisplayListFont::_callCodes(const WCHAR* s, int len)
{
    // Skipped characters also leave the raster position where it is: for 'A', 0x20AC, 'B' the
    // codes are 65 and 66, and B follows A without a gap.
    std::vector<GLushort> codes;
    codes.reserve(static_cast<size_t>(len));
    for (int i = 0; i < len; ++i)
        if (s[i] < 256)
            codes.push_back(static_cast<GLushort>(s[i]));
    if (!codes.empty())
        glCallLists(static_cast<GLsizei>(codes.size()), GL_UNSIGNED_SHORT, codes.data());
}
