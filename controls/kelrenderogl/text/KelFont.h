// The font of a cache entry, whatever its kind: one interface for measuring, laying a label's
// quads into the text batch, drawing now and ending a frame. The kinds (KelFontKinds.h) each own
// the object that does the work: FTGL texture and raster fonts, display-list fonts and
// glyph-texture fonts.
//
// The calls the text operations make, in order: measure (extent, lineStep, column widths), place
// (alignVertically), then either addLabel (where joinsBatch allows) or drawNow. GL state is the
// renderer's: the context is current and the colour is the text colour as each call begins.
#pragma once

#include "kelwin/kelwin.h"

#include <memory>
#include <vector>

class CTextureFont;
class KelTextBatch;

// Where and how text of the current font goes.
struct KelTextTarget {
    HDC dc = nullptr;
    HGLRC context = nullptr;
    int dpiY = 96;                   // the device's vertical resolution, for point sizes
    const float* colour = nullptr;   // the text colour, four floats
    KelTextBatch* batch = nullptr;   // where labels wait (for addLabel alone)
    // Points at 72 a inch to whole pixels of the device, rounded to the nearest.
    int pointsToPixels(unsigned points) const
    {
        return static_cast<int>(static_cast<double>(dpiY) * points / 72.0 + 0.5);
    }
};

// A string of either width, its length already bounded.
struct KelTextRun {
    const char* narrow = nullptr;
    const WCHAR* wide = nullptr;
    int length = 0;
    KelTextRun(const char* s, int n) : narrow(s), length(n) {}
    KelTextRun(const WCHAR* s, int n) : wide(s), length(n) {}
    // f(s) with the string as it is typed.
    template <typename F>
    decltype(auto) visit(F&& f) const
    {
        return narrow != nullptr ? f(narrow) : f(wide);
    }
};

class KelFont {
public:
    virtual ~KelFont() = default;

    // The name the font's deletion is traced with, and whether the deletion needs its context.
    virtual const char* className() const = 0;
    virtual bool deletedInContext() const { return false; }
    // The font becomes the current one again.
    virtual void activate(HDC) {}
    // The frame is over and nothing of the font waits in a batch (its label pages may be emptied).
    virtual void endFrame() {}
    // Feature 66 for the kinds it concerns.
    virtual void setGdiRendering(bool) {}
    // The glyph-texture font that 3D text draws with, or null for other kinds.
    virtual CTextureFont* glyphTexture() { return nullptr; }

    // The step from one line of vertical text to the next.
    virtual int lineStep(const KelTextTarget& target) const = 0;
    // The box of a string (vertical: a column of its characters).
    virtual void extent(const KelTextTarget& target, const KelTextRun& run, bool vertical, int* width,
                        int* height) = 0;
    // Whether the extent is the device context's own measure (no trace of it).
    virtual bool measuredByDc() const { return false; }
    // Each character's width in a column, where the kind measures them itself; false: each is
    // measured as a string of its own.
    virtual bool columnWidths(const KelTextRun&, std::vector<int>*) { return false; }
    // A column of characters now, the i-th centred in maxWidth at y + i * step.
    virtual void drawColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                            const std::vector<int>& widths, int maxWidth, int step) = 0;

    // Moves y from the top (bottom: from the bottom) of the text to its baseline.
    virtual void alignVertically(const KelTextTarget& target, float* y, bool bottom) = 0;
    // Whether a label turned by `escapement` may wait in the batch.
    virtual bool joinsBatch(int escapement) const = 0;
    // Whether adding the label changes nothing that waits (no glyph made for it).
    virtual bool labelReady(const KelTextRun&) const { return true; }
    // Whether a label turned by `escapement` is placed by its extent's height (which the batch
    // path otherwise leaves unmeasured).
    virtual bool turnUsesExtent(int) const { return false; }
    // The label's quads into the batch, turned by `escapement` as drawNow turns them; false when
    // it must be drawn now, after what waits. `height` is its extent's where measured.
    virtual bool addLabel(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                          int height) = 0;
    // A column of characters into the batch as drawColumn draws it; false, with nothing added,
    // when it must be drawn now.
    virtual bool addColumn(const KelTextTarget&, float, float, const KelTextRun&, const std::vector<int>&, int, int)
    {
        return false;
    }
    // The label drawn at once, turned by `escapement` tenths of a degree; `height` is its extent's.
    virtual void drawNow(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                         int height) = 0;
};

// One cached font: the host's description and, once an activation made it, the font object of
// the kind `hint` names.
struct KelFontEntry {
    LOGFONTA desc;
    bool isPointFont = false;
    int id = 0;
    int hint = 0;         // the kind last tried; fixed once created
    bool created = false; // the font object exists
    std::unique_ptr<KelFont> font = nullptr;
    bool hasFont() const { return font != nullptr; }
};
