// The font cache: the font objects of the descriptions stored under the host's IDs, made on an
// ID's first activation and kept until the ID is deleted; the current font; the legacy font of
// the old setFont calls; and the creation of the FTGL fonts, whose faces are found through the
// system's font registry. The descriptions themselves are the renderer's (its cache queries
// answer from them); the slots validate and trace, then hand their work here.
#pragma once

#include "KelFont.h"
#include "kelwin/kelwin.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class FTFont;
class KelTextHost;

class KelFontCache {
public:
    using Entries = std::unordered_map<int, KelFontEntry*>;
    KelFontCache(KelTextHost& host, Entries& entries) : m_host(host), m_entries(entries) {}
    KelFontCache(const KelFontCache&) = delete;
    KelFontCache& operator=(const KelFontCache&) = delete;

    // The font text is drawn and measured in: an entry of the cache or the legacy entry, or null.
    KelFontEntry* current() const { return m_current; }
    // Feature 66: glyph-texture fonts render through GDI (true) or GDI+; the current one is told.
    bool gdiRendering() const { return m_gdiRendering; }
    void setGdiRendering(bool gdi);
    // Feature 74, read when a font is made.
    bool smoothText() const { return m_smoothText; }
    void setSmoothText(bool on) { m_smoothText = on; }

    // A renderer (re)initialised: no current font, the fonts folder found again.
    void reset();
    // The device's resolution on an axis (LOGPIXELSX, LOGPIXELSY); 96 without a device context.
    int logPixels(int axis);
    // The system faces that stand in for the in-house ones and for a missing name.
    static void substituteFace(LOGFONTA* desc);

    // Activation of an ID, the context current: its object made on the first one.
    int activateFont(int id, int hint);
    // The ID's object and entry go; the context is current.
    int deleteFont(int id);
    // The IDs in the cache now.
    std::vector<int> ids() const;
    // The legacy font's object and entry go, in its context.
    void dropLegacyFont();
    // Every font object of the context about to go is destroyed; the cached descriptions stay,
    // and the next activation of an ID makes its object anew.
    void releaseFontObjects();
    // The frame's text is drawn and nothing of its fonts waits: their label pages may be emptied.
    void endFrame();
    void releasePrivateFonts();

    // The legacy setFont: an FTGL font made from a face and size becomes the current font, kept
    // out of the cache; the context is current.
    void makeLegacyFont(const char* face, unsigned height, int width, int hint);
    // The legacy description of an ID, remembered (or replaced) from `desc`; null where there
    // is none.
    const LOGFONTA* legacyDesc(int id, const LOGFONTA* desc);

private:
    FTFont* _createFont(const char* face, unsigned height, int width, int hint);
    bool _resolveFontFile(const std::string& key, std::string* path);
    // The font object of the kind `hint` for an entry, or null (recorded) when it cannot be made.
    std::unique_ptr<KelFont> _makeFontObject(KelFontEntry* entry, int hint);
    void _destroyFontObject(KelFontEntry* entry);
    bool _loadPrivateFonts();
    GpFont* _createPrivateGdiplusFont(const LOGFONTA* desc);

    KelTextHost& m_host;
    Entries& m_entries;
    KelFontEntry* m_current = nullptr;
    KelFontEntry* m_legacyFont = nullptr; // made by the legacy setFont, kept out of the cache
    std::map<unsigned, LOGFONTA> m_legacyFontDescs; // remembered by the legacy setFont, by ID
    bool m_gdiRendering = false;
    bool m_smoothText = false;
    char m_fontsDirectory[256] = {};
    std::map<std::string, std::string> m_fontFileCache; // "<face> (TrueType)" -> file
    std::string m_fontFilePath; // the file of the FTGL font made last
    GpFontCollection* m_privateFontCollection = nullptr; // the private font table's files, once needed
};
