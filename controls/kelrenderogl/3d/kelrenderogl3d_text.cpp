// 3D text in glyph-texture fonts: labels drawn at once (drawText3D), compiled into text objects,
// and text objects queued by drawTextObject and drawn at end3D, nearest the eye first.
//
// Glyphs are one quad each in glyph units (pixels of the font), scaled by the text scale. With
// any other font current, or none, nothing is drawn and measurements are 0.
//
// A glyph's quad is its ink box, and its transparent texels are kept out of the depth buffer: a
// label drawn before a farther one would otherwise hide it behind its blank corners. Text is
// never lit: it shows in the colour asked for, whatever lighting the scene uses. Drawing leaves
// the current colour, texturing, lighting and alpha test as it found them.
#define KEL_LOG_SOURCE "kelrenderogl3d"

#include "CRenderer3D.h"
#include "KelGlState.h"
#include "KelLog.h"
#include "KelTextureFont.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The distance from the eye of a point carried into eye space by a model-view matrix (column
// order), whose origin is the eye. A distance that is no number sorts last.
double eyeDistance(const double m[16], const double c[3])
{
    double d2 = 0.0;
    for (int row = 0; row < 3; ++row) {
        const double e = m[row] * c[0] + m[4 + row] * c[1] + m[8 + row] * c[2] + m[12 + row];
        d2 += e * e;
    }
    const double d = std::sqrt(d2);
    return std::isfinite(d) ? d : std::numeric_limits<double>::infinity();
}

} // namespace

int CRenderer3D::drawText3D(Point3F anchor, Point3F offset, const Rotation3D* rotations, int rotationCount,
                            DWORD color, const WCHAR* text, int, int)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<--->\n");
    if (text == nullptr || text[0] == 0)
        return 0;
    m_host.enterScene();
    CTextureFont* font = m_host.sceneGlyphFont();
    if (font == nullptr)
        return 0;
    // Inside a text object's list the glyphs are ready already, so nothing is rasterised into it.
    font->PrepareGlyphs(text, -1, false);

    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glColor4ub(static_cast<GLubyte>(color & 0xFF), static_cast<GLubyte>((color >> 8) & 0xFF),
               static_cast<GLubyte>((color >> 16) & 0xFF), static_cast<GLubyte>(color >> 24));
    glDisable(GL_LIGHTING);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(anchor.x, anchor.y, anchor.z);
    const float scale = static_cast<float>(m_textScale3D);
    glScalef(scale, scale, scale);
    if (rotations != nullptr)
        for (int i = 0; i < rotationCount; ++i)
            glRotatef(rotations[i].angle, rotations[i].x, rotations[i].y, rotations[i].z);
    glTranslatef(offset.x, offset.y, offset.z);

    int penX = 0, penY = -font->m_height72, boundTexture = -1;
    for (const WCHAR* c = text; *c != 0; ++c)
        font->RenderGlyph(&penY, &penX, *c, &boundTexture, false);

    glPopMatrix();
    glPopAttrib();
    return 0;
}

int CRenderer3D::measureText3D(const WCHAR* text, int length, int* width, int* height, int* offset)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d\n", length);
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
    m_host.enterScene();
    CTextureFont* font = m_host.sceneGlyphFont();
    // Below -1 a length means nothing: no characters are read.
    if (font == nullptr || text == nullptr || length < -1)
        return 0;
    font->MeasureGlyphs(text, length, width, height, offset);
    return 0;
}

int CRenderer3D::createTextObject(int* outId, int labelCount, const Point3F* anchors, const DWORD* colors,
                                  const WCHAR* const* texts, const Point3F* offsets,
                                  const Rotation3D* const* rotationLists, const int* rotationCounts, int first,
                                  int second)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d labels\n", labelCount);
    if (outId == nullptr)
        return 1;
    // Without texts, anchors or colours there is no label to draw.
    const int labels = texts != nullptr && anchors != nullptr && colors != nullptr ? std::max(labelCount, 0) : 0;
    m_host.enterScene();
    CTextureFont* font = m_host.sceneGlyphFont();
    if (font != nullptr)
        for (int i = 0; i < labels; ++i)
            font->PrepareGlyphs(texts[i], -1, false);

    if (_beginObject(CResourceRegistry::kText, outId) == -1)
        return 0;
    const Point3F origin = {0.0f, 0.0f, 0.0f};
    float sum[3] = {0.0f, 0.0f, 0.0f};
    const float scale = static_cast<float>(m_textScale3D);
    for (int i = 0; i < labels; ++i) {
        if (texts[i] == nullptr)
            continue;
        const Point3F offset = offsets != nullptr ? offsets[i] : origin;
        const Rotation3D* rotations = rotationLists != nullptr ? rotationLists[i] : nullptr;
        const int rotationCount = rotationCounts != nullptr ? rotationCounts[i] : 0;
        drawText3D(anchors[i], offset, rotations, rotationCount, colors[i], texts[i], first, second);
        sum[0] += anchors[i].x + offset.x * scale;
        sum[1] += anchors[i].y + offset.y * scale;
        sum[2] += anchors[i].z + offset.z * scale;
    }
    _endObject();

    // The centre counts every label, also those without text; an object of no labels has its
    // centre at the origin.
    CGenericResource* object = m_resources.find(*outId);
    if (object != nullptr && labels > 0)
        for (int k = 0; k < 3; ++k)
            object->m_centre[k] = sum[k] / static_cast<float>(labels);
    return 0;
}

int CRenderer3D::drawTextObject(int id)
{
    KEL_LOG(kellog::kTrace, m_host.sceneRendererId(), "<---> %d\n", id);
    const CGenericResource* object = m_resources.find(id);
    // Only text objects are queued; any other ID draws nothing, as the other draw slots do.
    if (object == nullptr || object->m_kind != CResourceRegistry::kText)
        return 0;
    m_host.enterScene();
    KelQueuedText entry{};
    entry.id = id;
    kelgl::matrix(GL_MODELVIEW_MATRIX, entry.matrix);
    entry.key = eyeDistance(entry.matrix, object->m_centre);
    m_textQueue.push_back(entry);
    return 0;
}

void CRenderer3D::_drawTextQueue()
{
    std::stable_sort(m_textQueue.begin(), m_textQueue.end(),
                     [](const KelQueuedText& a, const KelQueuedText& b) { return a.key < b.key; });
    // The matrix in force is put back by loading it, not by a push, which a stack the host has
    // filled would refuse.
    double current[16];
    glMatrixMode(GL_MODELVIEW);
    kelgl::matrix(GL_MODELVIEW_MATRIX, current);
    for (const KelQueuedText& entry : m_textQueue) {
        // An object deleted since, or its ID given to another kind, is not drawn.
        const CGenericResource* object = m_resources.find(entry.id);
        if (object == nullptr || object->m_kind != CResourceRegistry::kText || object->m_displayList == -1)
            continue;
        glLoadMatrixd(entry.matrix);
        glCallList(static_cast<GLuint>(object->m_displayList));
    }
    glLoadMatrixd(current);
    m_textQueue.clear();
}
