// The font kinds behind KelFont: what each kind of font object does for the text operations.
//
// - KelFtglFont (kinds 0 and 1): an FTGL font; the texture font's labels join the batch at whole
//   pixels, the raster fonts draw at the raster position.
// - KelListFont (kind 2): a display-list font, measured by the device context it is selected into.
// - KelGlyphFont (kind 6): a glyph-texture font, measured by GDI or GDI+, drawn at whole pixels;
//   3D text draws with it too.
#pragma once

#include "KelFont.h"

#include <memory>

class FTFont;
class KelDisplayListFont;
class KelFtglTextureFont;

class KelFtglFont final : public KelFont {
public:
    explicit KelFtglFont(std::unique_ptr<FTFont> font);
    ~KelFtglFont() override;

    const char* className() const override { return "FTFont"; }
    void endFrame() override;
    int lineStep(const KelTextTarget& target) const override;
    void extent(const KelTextTarget& target, const KelTextRun& run, bool vertical, int* width, int* height) override;
    bool columnWidths(const KelTextRun& run, std::vector<int>* widths) override;
    void drawColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                    const std::vector<int>& widths, int maxWidth, int step) override;
    void alignVertically(const KelTextTarget& target, float* y, bool bottom) override;
    // Off the pixel grid (a turn other than quarter turns) the linear filter's weights would
    // follow the rounding of each corner, which the driver's product and the batch's need not share.
    bool joinsBatch(int escapement) const override;
    bool addLabel(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                  int height) override;
    bool addColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                   const std::vector<int>& widths, int maxWidth, int step) override;
    void drawNow(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                 int height) override;

private:
    std::unique_ptr<FTFont> m_font;
    KelFtglTextureFont* m_texture; // m_font where it is the texture font, else null
};

class KelListFont final : public KelFont {
public:
    explicit KelListFont(std::unique_ptr<KelDisplayListFont> font);
    ~KelListFont() override;

    const char* className() const override { return "KelDisplayListFont"; }
    bool deletedInContext() const override { return true; }
    void activate(HDC dc) override;
    void endFrame() override;
    int lineStep(const KelTextTarget& target) const override;
    void extent(const KelTextTarget& target, const KelTextRun& run, bool vertical, int* width, int* height) override;
    bool measuredByDc() const override { return true; }
    void drawColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                    const std::vector<int>& widths, int maxWidth, int step) override;
    void alignVertically(const KelTextTarget& target, float* y, bool bottom) override;
    bool joinsBatch(int) const override { return true; }
    bool addLabel(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                  int height) override;
    void drawNow(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                 int height) override;

private:
    std::unique_ptr<KelDisplayListFont> m_font;
};

class KelGlyphFont final : public KelFont {
public:
    explicit KelGlyphFont(std::unique_ptr<CTextureFont> font);
    ~KelGlyphFont() override;

    const char* className() const override { return "CTextureFont"; }
    void endFrame() override;
    void setGdiRendering(bool gdi) override;
    CTextureFont* glyphTexture() override { return m_font.get(); }
    int lineStep(const KelTextTarget& target) const override;
    void extent(const KelTextTarget& target, const KelTextRun& run, bool vertical, int* width, int* height) override;
    void drawColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                    const std::vector<int>& widths, int maxWidth, int step) override;
    void alignVertically(const KelTextTarget& target, float* y, bool bottom) override;
    bool joinsBatch(int) const override { return true; }
    bool labelReady(const KelTextRun& run) const override;
    bool turnUsesExtent(int escapement) const override { return escapement > 0 && escapement / 10 == 90; }
    bool addLabel(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                  int height) override;
    bool addColumn(const KelTextTarget& target, float x, float y, const KelTextRun& run,
                   const std::vector<int>& widths, int maxWidth, int step) override;
    void drawNow(const KelTextTarget& target, float x, float y, const KelTextRun& run, int escapement,
                 int height) override;

private:
    // The label's characters as the batch path reads them: each unit of the string widened.
    const std::vector<WCHAR>& _widened(const KelTextRun& run) const;

    std::unique_ptr<CTextureFont> m_font;
    mutable std::vector<WCHAR> m_wide; // kept from label to label
};
