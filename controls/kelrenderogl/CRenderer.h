// The renderer's abstract base: the IRenderer3 slots that do not depend on the drawing API
// (forwarding overloads, identifiers, font-cache queries, the property block, the embedded
// graphics path) and the font-name table.
#pragma once

#include "IRenderer.h"
#include "IRenderer3D.h"
#include "KelFont.h"
#include "KelGraphicsPath.h"
#include "KelRenderContext.h"
#include "kelwin/wgl.h"

#include <unordered_map>

class CRenderer : public IRenderer3, public IRenderFontName {
public:
    CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Packed COLORREF (0x00BBGGRR) forms of the colour slots: the RGBA slot with alpha 255.
    int STDMETHODCALLTYPE setColor(COLORREF color) override;
    int STDMETHODCALLTYPE setPen(COLORREF color, BYTE width, int lineType) override;
    int STDMETHODCALLTYPE setFillColor(COLORREF color) override;
    int STDMETHODCALLTYPE setClearColor(COLORREF color) override;
    int STDMETHODCALLTYPE setTextColor(COLORREF color) override;
    int STDMETHODCALLTYPE setBackColor(COLORREF color) override;
    using IRenderer3::setBackColor;
    using IRenderer3::setClearColor;
    using IRenderer3::setColor;
    using IRenderer3::setFillColor;
    using IRenderer3::setPen;
    using IRenderer3::setTextColor;

    int STDMETHODCALLTYPE moveTo(int x, int y, int mode) override;
    int STDMETHODCALLTYPE lineTo(int x, int y, bool last) override;
    using IRenderer3::lineTo;
    using IRenderer3::moveTo;

    bool STDMETHODCALLTYPE isRendering() override { return m_isRendering; }
    bool STDMETHODCALLTYPE isFontCached(int id) override;
    bool STDMETHODCALLTYPE getCachedFont(int id, LOGFONTA* out, bool* isPointFont) override;
    bool STDMETHODCALLTYPE getCachedFont(int id, LOGFONTA* out) override;

    void STDMETHODCALLTYPE setTargetMode(int mode) override { m_target.mode = mode; }
    int STDMETHODCALLTYPE getTargetMode() override { return m_target.mode; }
    void STDMETHODCALLTYPE setProperty(int key, int value) override;
    void STDMETHODCALLTYPE setTargetRect(const RECT* rect) override;
    void STDMETHODCALLTYPE getTargetRect(RECT* out) override;
    int STDMETHODCALLTYPE getProperty(int index) override;

    void STDMETHODCALLTYPE setRecordGraphicsPath(bool record) override { m_recordGraphicsPath = record; }
    HRESULT STDMETHODCALLTYPE getGraphicsPath(IKelGraphicsPath2** out) override;
    IUnknown* STDMETHODCALLTYPE getGraphicsPathObject() override;

    int STDMETHODCALLTYPE cacheFontWithNewId(int* outId, const LOGFONTA* desc, bool isPointFont, int unused) override;
    HRESULT STDMETHODCALLTYPE allocateId(int* outId) override;

    // The class's own table entries after the interface's 111 slots, in declaration order: 111,
    // 112, then the destructor (which the Itanium C++ ABI gives two entries, 113 and 114), then
    // the two 3D drawers the 3D face calls, 115 and 116. The ABI also gives the font-name
    // overrides entries of their own, after these.
    virtual void onPropertyChanged(int key, int value);
    virtual void onFontNameChanged(unsigned index);
    virtual ~CRenderer();
    virtual int drawQuads3D(const Point3F* points, const DWORD* fillColors, const DWORD* edgeColors, int count) = 0;
    virtual int drawBox3D(float x, float y, float z, float ax, float ay, float az, float sx, float sy, float sz,
                          DWORD first, DWORD second, DWORD edge, bool drawEdges, bool drawFaces, float mx, float my,
                          float mz) = 0;

    HRESULT getFontName(unsigned index, char* out) override;
    HRESULT setFontName(unsigned index, const char* name) override;

protected:
    // Adds an entry for a new ID, or returns the existing one when its description is the same
    // byte for byte; null when desc is null or differs from the one cached.
    KelFontEntry* _storeFontDesc(int id, const LOGFONTA* desc);

    enum { kFontNameCount = 5, kFontNameLength = 32 };

    bool m_recordGraphicsPath = false;
    // On the heap, not a member: a path the host still holds outlives the renderer.
    KelGraphicsPathDefault& m_graphicsPath;
    std::unordered_map<int, KelFontEntry*> m_fontCache;
    bool m_isRendering = false;
    bool m_sysInfoCheck = false;
    // The property block that getProperty answers by index.
    enum PropertyIndex {
        kPropertySmoothing,
        kPropertyTargetMode,
        kPropertyTargetLeft,
        kPropertyTargetTop,
        kPropertyTargetRight,
        kPropertyTargetBottom,
    };
    int m_smoothingProperty = 1;
    KelRenderTarget m_target;
    char m_fontNames[kFontNameCount][kFontNameLength] = {};
};
