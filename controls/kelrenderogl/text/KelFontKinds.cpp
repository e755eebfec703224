/*
 * Measures, aligns and draws text runs for three sorts of font, each a thin adapter over a wrapped
 * font object. Text reaches the screen by two routes: addLabel and addColumn queue quads in the
 * target's batch, while drawNow and drawColumn issue GL calls at once. A false result from an add
 * call means the batch took nothing and the text still has to be drawn directly. The two routes
 * must place glyphs on the same pixels, so they share their rounding, centring and turning rules.
 * Column calls take the widths measured beforehand and draw one row for each entry.
 */
#include "KelFontKinds.h"
#include "KelDisplayListFont.h"
#include "KelFtglFonts.h"
#include "KelGlState.h"
#include "KelRasterPosition.h"
#include "KelTextBatch.h"
#include "KelTextCodes.h"
#include "KelTextureFont.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

// Two overloads under one name let the generic lambda in KelListFont::extent measure narrow and
// wide strings with the same call; overload resolution on the pointer type picks the A or W
// function.
BOOL textExtentPoint(HDC dc, const char* s, int n, SIZE* size) { return GetTextExtentPoint32A(dc, s, n, size); }
BOOL textExtentPoint(HDC dc, const WCHAR* s, int n, SIZE* size) { return GetTextExtentPoint32W(dc, s, n, size); }

// Callers pass the size of the returned string to FTGL, not run.length, so the count always
// matches the codes handed over.
std::wstring codePoints(const KelTextRun& run)
{
    return run.visit([&](auto* s) { return kelCodePoints(s, run.length); });
}

// Draws at the model-view origin moved to (x, y) and turned by `escapement` (whole degrees; on
// the y-down screen a negative angle turns the text counter-clockwise), textured.
template <typename Draw>
void drawTranslated(float x, float y, float shift, int escapement, Draw draw)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The identity replaces the current model-view transform, so x and y count from the
    // projection's own origin; the push and pop give the previous matrix back.
    glLoadIdentity();
    glTranslatef(x, y, 0.0f);
    if (escapement > 0) {
        // GL applies the last transform first: the text is turned about its own origin, then
        // shifted along the unturned x axis, then moved to (x, y).
        if (shift != 0.0f)
            glTranslatef(shift, 0.0f, 0.0f);
        // The division is done in integers, so fractions of a degree are dropped: 900 and 905 both
        // give -90, and 5 gives 0.
        glRotatef(static_cast<float>(escapement / -10), 0.0f, 0.0f, 1.0f);
    }
    glEnable(GL_TEXTURE_2D);
    draw();
    glPopMatrix();
    // Texturing is left off whatever it was on entry, and the matrix mode stays on the model-view.
    glDisable(GL_TEXTURE_2D);
}

// The turn of the designed calls' glRotatef(escapement / -10, 0, 0, 1) as the rotation part of
// the matrix the driver makes of it, asked once per angle (the same for every context): the
// batch's turned corners are then the designed calls' own product.
std::array<float, 4> designedTurn(int escapement)
{
    static std::mutex lock;
    static std::map<int, std::array<float, 4>> turns;
    const int degrees = escapement / -10;
    // The map is shared by every caller in the process, so the lock covers both the lookup and the
    // insertion. It is also held over the GL calls of a miss.
    const std::lock_guard<std::mutex> hold(lock);
    const auto known = turns.find(degrees);
    if (known != turns.end())
        return known->second;
    // A miss needs a current GL context, since the driver computes the matrix; a hit touches no GL
    // state.
    GLfloat m[16] = {};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(static_cast<float>(degrees), 0.0f, 0.0f, 1.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    // GL stores matrices by column, so these are the upper-left rows: x' = turn[0] * x + turn[1] *
    // y and y' = turn[2] * x + turn[3] * y. An escapement of 900 is -90 degrees and gives about
    // {0, 1, -1, 0}, which sends a point to the right of the origin upward on a y-down screen.
    const std::array<float, 4> turn = {m[0], m[4], m[1], m[5]};
    turns[degrees] = turn;
    return turn;
}

// Whether a label turned by `escapement` lands on the pixel grid as an upright one does (a
// quarter turn or none): its covered pixels alone and its label page block stand for it.
bool onTheGrid(int escapement) { return escapement <= 0 || (escapement / 10) % 90 == 0; }

bool whole(float v) { return v == std::floor(v); }

} // namespace

// ---- FTGL fonts

KelFtglFont::KelFtglFont(std::unique_ptr<FTFont> font)
    : m_font(std::move(font)), m_texture(dynamic_cast<KelFtglTextureFont*>(m_font.get()))
{
}

// The destructors are defined in this file because the header only forward-declares the wrapped
// font types, and unique_ptr needs the complete type to delete them.
KelFtglFont::~KelFtglFont() = default;

void KelFtglFont::endFrame()
{
    if (m_texture != nullptr)
        m_texture->endFrame();
}

int KelFtglFont::lineStep(const KelTextTarget& target) const { return target.pointsToPixels(m_font->FaceSize()); }

void KelFtglFont::extent(const KelTextTarget& target, const KelTextRun& run, bool vertical, int* width, int* height)
{
    *height = lineStep(target);
    // A vertical run is a stack of line steps and no glyph is measured: with a step of 16, five
    // units give 16 wide and 80 high. An empty horizontal run leaves *width as it was, so it must
    // be set beforehand.
    if (vertical) {
        *width = *height;
        *height *= run.length;
    } else if (run.length > 0) {
        const std::wstring codes = codePoints(run);
        // The width is the box's right edge measured from the pen's start, not the distance
        // between its edges, so a left bearing counts as part of the width.
        const FTBBox box = m_font->BBox(codes.c_str(), static_cast<int>(codes.size()));
        *width = static_cast<int>(box.Upper().Xf());
    }
}

bool KelFtglFont::columnWidths(const KelTextRun& run, std::vector<int>* widths)
{
    // Widths are appended in code order and the vector is not cleared, so it has to arrive empty
    // for entry i to belong to code i.
    for (const wchar_t code : codePoints(run)) {
        const wchar_t one[2] = {code, 0};
        const FTBBox box = m_font->BBox(one, 1);
        widths->push_back(static_cast<int>(box.Upper().Xf()));
    }
    return true;
}

void KelFtglFont::drawColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                             const std::vector<int>& widths, int maxWidth, int step)
{
    const std::wstring codes = codePoints(run);
    if (m_texture != nullptr) {
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_TEXTURE_2D);
    }
    // OpenGL latches the raster colour when the raster position is set, so for the raster fonts
    // the colour must be current before a row is positioned.
    glColor4fv(target.colour);
    for (size_t i = 0; i < widths.size(); ++i) {
        // The halving is in integers, which keeps a column at a whole x on whole pixels: a
        // maxWidth of 11 and a width of 6 give an offset of 2, not 2.5.
        const float cx = x + static_cast<float>((maxWidth - widths[i]) / 2);
        if (m_texture != nullptr) {
            glPushMatrix();
            glLoadIdentity();
            glTranslatef(cx, y, 0.0f);
            m_font->Render(codes.c_str() + i, 1);
            glPopMatrix();
        } else {
            kelRasterPosition(cx, y);
            m_font->Render(codes.c_str() + i, 1);
        }
        y += static_cast<float>(step);
    }
    if (m_texture != nullptr)
        glDisable(GL_TEXTURE_2D);
}

void KelFtglFont::alignVertically(const KelTextTarget&, float* y, bool bottom)
{
    // FTGL gives the descender as a negative number, so adding it moves the baseline up on the
    // y-down screen.
    if (bottom)
        *y += m_font->Descender();
    else
        *y += static_cast<float>(m_font->FaceSize());
}

bool KelFtglFont::joinsBatch(int escapement) const { return m_texture != nullptr && onTheGrid(escapement); }

// Relies on joinsBatch having accepted the font and angle, as m_texture is used without a test. On
// false no quad of this label has been added.
bool KelFtglFont::addLabel(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                           int)
{
    // The matrix mode the designed calls leave; the batch does the rest.
    glMatrixMode(GL_MODELVIEW);
    target.batch->beginLabel(target.dc, target.context, target.colour);
    if (escapement > 0)
        target.batch->turnLabel(designedTurn(escapement).data());
    const std::wstring codes = codePoints(run);
    // Between pixels: drawn now, as designed.
    return m_texture->RenderInto(*target.batch, x, y, codes.c_str(), static_cast<int>(codes.size()));
}

bool KelFtglFont::addColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                            const std::vector<int>& widths, int maxWidth, int step)
{
    if (m_texture == nullptr || !whole(x) || !whole(y))
        return false;
    glMatrixMode(GL_MODELVIEW);
    KelTextBatch& batch = *target.batch;
    batch.beginLabel(target.dc, target.context, target.colour);
    const std::wstring codes = codePoints(run);
    const size_t mark = batch.mark();
    for (size_t i = 0; i < widths.size() && i < codes.size(); ++i) {
        const float cx = x + static_cast<float>((maxWidth - widths[i]) / 2);
        // The last argument keeps single characters out of the label pages: their glyph quads join
        // the batch directly.
        if (!m_texture->RenderInto(batch, cx, y, codes.c_str() + i, 1, false)) {
            // Rows queued before the failing one are taken back; otherwise drawing the column
            // directly afterwards would show them twice.
            batch.rollback(mark);
            return false;
        }
        y += static_cast<float>(step);
    }
    return true;
}

void KelFtglFont::drawNow(const KelTextTarget&, float x, float y, const KelTextRun& run, int escapement, int)
{
    const std::wstring codes = codePoints(run);
    // The raster fonts are drawn upright whatever the escapement. No colour is set on either path
    // here, so the current GL colour applies.
    if (m_texture == nullptr) {
        kelRasterPosition(x, y);
        m_font->Render(codes.c_str(), static_cast<int>(codes.size()));
        return;
    }
    drawTranslated(x, y, 0.0f, escapement,
                   [&] { m_font->Render(codes.c_str(), static_cast<int>(codes.size())); });
}

// ---- Display-list fonts

KelListFont::KelListFont(std::unique_ptr<KelDisplayListFont> font) : m_font(std::move(font)) {}

KelListFont::~KelListFont() = default;

void KelListFont::activate(HDC dc) { m_font->Activate(dc); }

void KelListFont::endFrame() { m_font->endFrame(); }

// A character height is negative: the step is its magnitude.
int KelListFont::lineStep(const KelTextTarget&) const { return std::abs(m_font->logFont().lfHeight); }

void KelListFont::extent(const KelTextTarget& target, const KelTextRun& run, bool vertical, int* width, int* height)
{
    SIZE size = {0, 0};
    const int n = run.length;
    // An empty run or a failed measurement gives 0 by 0. The device context must already have this
    // font selected, or another font's size comes back.
    if (n > 0 && !run.visit([&](auto* s) { return textExtentPoint(target.dc, s, n, &size); }))
        size = SIZE{0, 0};
    *width = vertical ? size.cy : size.cx;
    *height = vertical ? size.cy * n : size.cy;
}

void KelListFont::drawColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                             const std::vector<int>& widths, int, int step)
{
    // Rows are not centred: each starts at x, and widths serves only as the row count.
    m_font->Activate(target.dc);
    glColor4fv(target.colour);
    run.visit([&](auto* s) {
        for (size_t i = 0; i < widths.size(); ++i) {
            m_font->RenderSingleCharacter(x, y, s + i);
            y += static_cast<float>(step);
        }
    });
}

void KelListFont::alignVertically(const KelTextTarget& target, float* y, bool bottom)
{
    const LONG height = std::abs(m_font->logFont().lfHeight);
    if (!bottom) {
        *y += static_cast<float>(static_cast<unsigned>(height));
        // The correction applies only past 10, so the result is not monotonic: from y = 0 a height
        // of 10 gives 10, while 11 gives 8.
        if (*y > 10.0f)
            *y -= 3.0f;
        return;
    }
    // The first call only asks for the size, because the metrics are followed by strings of
    // varying length. Fonts that are not outline fonts return 0, leave the buffer empty and fall
    // to the estimate of a quarter of the height. otmDescent is negative, so adding it moves y up,
    // as the estimate does by subtraction.
    const UINT size = GetOutlineTextMetricsA(target.dc, 0, nullptr);
    std::string buffer;
    if (static_cast<int>(size) > 0 && size >= sizeof(OUTLINETEXTMETRICA))
        buffer.resize(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
    if (!buffer.empty() && GetOutlineTextMetricsA(target.dc, size, metrics) != 0)
        *y += static_cast<float>(metrics->otmDescent);
    else
        *y -= static_cast<float>(target.pointsToPixels(static_cast<unsigned>(height) / 4));
}

bool KelListFont::addLabel(const KelTextTarget& target, float x, float y, const KelTextRun& run, int, int)
{
    // The batch tells itself whether the label can wait; where not, the lists draw it now.
    target.batch->beginLabel(target.dc, target.context, target.colour);
    run.visit([&](auto* s) { m_font->RenderString(*target.batch, target.dc, x, y, s, run.length, target.colour); });
    return true;
}

void KelListFont::drawNow(const KelTextTarget&, float x, float y, const KelTextRun& run, int, int)
{
    run.visit([&](auto* s) { m_font->RenderString(x, y, s, run.length); });
}

// ---- Glyph-texture fonts

KelGlyphFont::KelGlyphFont(std::unique_ptr<CTextureFont> font) : m_font(std::move(font)) {}

KelGlyphFont::~KelGlyphFont() = default;

void KelGlyphFont::endFrame() { m_font->endFrame(); }

void KelGlyphFont::setGdiRendering(bool gdi) { m_font->SetGdiRendering(gdi); }

int KelGlyphFont::lineStep(const KelTextTarget& target) const
{
    return target.pointsToPixels(static_cast<unsigned>(m_font->m_lineSpacing));
}

void KelGlyphFont::extent(const KelTextTarget& target, const KelTextRun& run, bool vertical, int* width, int* height)
{
    *height = lineStep(target);
    if (vertical) {
        *width = *height;
        *height *= run.length;
        return;
    }
    run.visit([&](auto* s) { m_font->GetTextExtent(s, run.length, width, height); });
}

void KelGlyphFont::drawColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                              const std::vector<int>& widths, int maxWidth, int step)
{
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glColor4fv(target.colour);
    run.visit([&](auto* s) {
        for (size_t i = 0; i < widths.size(); ++i) {
            const float cx = x + static_cast<float>((maxWidth - widths[i]) / 2);
            glPushMatrix();
            glLoadIdentity();
            glTranslatef(cx, y, 0.0f);
            m_font->RenderText(s + i, 1);
            glPopMatrix();
            y += static_cast<float>(step);
        }
    });
    glDisable(GL_TEXTURE_2D);
}

void KelGlyphFont::alignVertically(const KelTextTarget&, float* y, bool bottom)
{
    // m_cellDescent is subtracted here, whereas the FTGL descender is added: the two carry
    // opposite signs.
    if (bottom)
        *y -= static_cast<float>(m_font->m_cellDescent);
    else
        *y += static_cast<float>(m_font->m_lineSpacing);
}

const std::vector<WCHAR>& KelGlyphFont::_widened(const KelTextRun& run) const
{
    // The extra element is a terminating zero. The reference returned is to the shared buffer, so
    // it holds only until the next _widened call on this font.
    m_wide.assign(static_cast<size_t>(run.length) + 1, 0);
    run.visit([&](auto* s) {
        using Unit = std::make_unsigned_t<std::remove_const_t<std::remove_pointer_t<decltype(s)>>>;
        // Going through the unsigned type prevents sign extension: a char of 0xE9 becomes 0x00E9,
        // where a signed char would widen to 0xFFE9.
        for (int i = 0; i < run.length; ++i)
            m_wide[static_cast<size_t>(i)] = static_cast<WCHAR>(static_cast<Unit>(s[i]));
    });
    return m_wide;
}

bool KelGlyphFont::labelReady(const KelTextRun& run) const
{
    // A new glyph may change its page's filtering: what waits is drawn with the old.
    return m_font->HasGlyphs(_widened(run).data(), run.length);
}

bool KelGlyphFont::addLabel(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                            int height)
{
    glMatrixMode(GL_MODELVIEW);
    const std::vector<WCHAR>& wide = _widened(run);
    m_font->PrepareGlyphs(wide.data(), run.length, true);
    KelTextBatch& batch = *target.batch;
    batch.beginLabel(target.dc, target.context, target.colour);
    // As drawNow places it: whole pixels, moved right by its height where it reads upward.
    int left = static_cast<int>(x + 0.5f);
    if (escapement > 0) {
        batch.turnLabel(designedTurn(escapement).data());
        // Escapements from 900 to 909 count as upward. With x = 10.4 and a height of 16, left is
        // first 10 and then 26; other angles get no shift.
        if (turnUsesExtent(escapement))
            left += height;
    }
    // Off the pixel grid, every cell is drawn whole, as the designed calls draw it.
    const bool sourceAlpha = onTheGrid(escapement) && kelgl::blendEnabled() && kelgl::ownBlendFunction();
    m_font->RenderInto(batch, left, static_cast<int>(y + 0.5f), wide.data(), run.length, sourceAlpha);
    return true;
}

bool KelGlyphFont::addColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                             const std::vector<int>& widths, int maxWidth, int step)
{
    // The designed column is not moved to whole pixels: elsewhere it is drawn now.
    if (!whole(x) || !whole(y))
        return false;
    glMatrixMode(GL_MODELVIEW);
    const std::vector<WCHAR>& wide = _widened(run);
    // The whole run's glyphs are prepared once, before the label begins and the rows are added one
    // at a time.
    m_font->PrepareGlyphs(wide.data(), run.length, true);
    KelTextBatch& batch = *target.batch;
    batch.beginLabel(target.dc, target.context, target.colour);
    const bool sourceAlpha = kelgl::blendEnabled() && kelgl::ownBlendFunction();
    for (size_t i = 0; i < widths.size() && i < static_cast<size_t>(run.length); ++i) {
        const float cx = x + static_cast<float>((maxWidth - widths[i]) / 2);
        // The casts lose nothing: x and y were checked to be whole, and both the centring offset
        // and the step are integers.
        m_font->RenderInto(batch, static_cast<int>(cx), static_cast<int>(y), wide.data() + i, 1, sourceAlpha, false);
        y += static_cast<float>(step);
    }
    return true;
}

void KelGlyphFont::drawNow(const KelTextTarget&, float x, float y, const KelTextRun& run, int escapement, int height)
{
    // Whole pixels: the glyphs' quads are the pixels of their cells. Turned upward, the text is
    // moved right by its height to stand where it did.
    const float shift = escapement / 10 == 90 ? static_cast<float>(height) : 0.0f;
    // Adding 0.5 and truncating takes 10.4 to 10 and 10.6 to 11. addLabel rounds in the same way
    // and the two must stay alike, or a label would jump by a pixel when it changes between
    // batched and direct drawing.
    drawTranslated(static_cast<float>(static_cast<int>(x + 0.5f)), static_cast<float>(static_cast<int>(y + 0.5f)),
                   shift, escapement, [&] { run.visit([&](auto* s) { m_font->RenderText(s, run.length); }); });
}
