/*
 * Supplies the parts of a renderer that need no drawing API. Colour and coordinate overloads
 * repack their arguments and pass them on to the RGBA or float forms. The font cache maps an ID to
 * an entry owned by this object: _storeFontDesc fills it, the cached-font queries read it, and the
 * destructor frees it. Property and font-name setters store the value first and then call a
 * virtual hook, so an override that reads the state back sees the new value.
 */
#include "CRenderer.h"

#include "KelIdentifiers.h"
#include "kelwin/user.h"

#include <cstring>
#include <new>

CRenderer::CRenderer() : m_graphicsPath(*new KelGraphicsPathDefault)
{
    m_graphicsPath.takeOwnerReference();
}

CRenderer::~CRenderer()
{
    // Gives up only the owner's reference taken in the constructor; references handed out by the
    // getters are still their holders' to release.
    m_graphicsPath.releaseOwner();
    // The map holds raw pointers, so entries must be deleted before it is cleared. Pointers
    // obtained from _storeFontDesc end here too.
    for (auto& entry : m_fontCache)
        delete entry.second;
    m_fontCache.clear();
}

// For example, 0x00336699 becomes red 0x99, green 0x66, blue 0x33, as red sits in the lowest byte.
int CRenderer::setColor(COLORREF c) { return setColor(GetRValue(c), GetGValue(c), GetBValue(c), BYTE{255}); }
int CRenderer::setPen(COLORREF c, BYTE width, int lineType)
{
    return setPen(GetRValue(c), GetGValue(c), GetBValue(c), BYTE{255}, width, lineType);
}
int CRenderer::setFillColor(COLORREF c) { return setFillColor(GetRValue(c), GetGValue(c), GetBValue(c), BYTE{255}); }
int CRenderer::setClearColor(COLORREF c) { return setClearColor(GetRValue(c), GetGValue(c), GetBValue(c), BYTE{255}); }
int CRenderer::setTextColor(COLORREF c) { return setTextColor(GetRValue(c), GetGValue(c), GetBValue(c), BYTE{255}); }
int CRenderer::setBackColor(COLORREF c) { return setBackColor(GetRValue(c), GetGValue(c), GetBValue(c), BYTE{255}); }

// A float holds whole numbers exactly up to 16777216; larger coordinates may be rounded.
int CRenderer::moveTo(int x, int y, int mode) { return moveTo(static_cast<float>(x), static_cast<float>(y), mode); }
int CRenderer::lineTo(int x, int y, bool last) { return lineTo(static_cast<float>(x), static_cast<float>(y), last); }

bool CRenderer::isFontCached(int id)
{
    return m_fontCache.count(id) != 0;
}

bool CRenderer::getCachedFont(int id, LOGFONTA* out, bool* isPointFont)
{
    if (out == nullptr)
        return false;
    // Cleared before the lookup, so an unknown ID leaves a zeroed description, while isPointFont
    // is left untouched.
    memset(out, 0, sizeof(*out));
    const auto found = m_fontCache.find(id);
    if (found == m_fontCache.end())
        return false;
    *out = found->second->desc;
    if (isPointFont != nullptr)
        *isPointFont = found->second->isPointFont;
    return true;
}

bool CRenderer::getCachedFont(int id, LOGFONTA* out)
{
    return getCachedFont(id, out, nullptr);
}

KelFontEntry* CRenderer::_storeFontDesc(int id, const LOGFONTA* desc)
{
    if (desc == nullptr)
        return nullptr;
    const auto found = m_fontCache.find(id);
    // A cached ID is never redefined. The comparison covers the whole structure, so even bytes
    // after the face name's terminator count as a difference.
    if (found != m_fontCache.end())
        return memcmp(&found->second->desc, desc, sizeof(LOGFONTA)) == 0 ? found->second : nullptr;
    auto* entry = new (std::nothrow) KelFontEntry;
    if (entry == nullptr)
        return nullptr;
    entry->desc = *desc;
    entry->id = id;
    m_fontCache.emplace(id, entry);
    return entry;
}

void CRenderer::setProperty(int key, int value)
{
    // Key 0 is the only one written here; the target mode and bounds have setters of their own.
    if (key != 0)
        return;
    m_smoothingProperty = value;
    onPropertyChanged(0, value);
}

void CRenderer::setTargetRect(const RECT* rect)
{
    if (rect == nullptr)
        return;
    m_target.bounds = *rect;
}

void CRenderer::getTargetRect(RECT* out)
{
    if (out == nullptr)
        return;
    *out = m_target.bounds;
}

int CRenderer::getProperty(int index)
{
    switch (index) {
    case kPropertySmoothing: return m_smoothingProperty;
    case kPropertyTargetMode: return m_target.mode;
    case kPropertyTargetLeft: return m_target.bounds.left;
    case kPropertyTargetTop: return m_target.bounds.top;
    case kPropertyTargetRight: return m_target.bounds.right;
    case kPropertyTargetBottom: return m_target.bounds.bottom;
    default: return 0; // outside the block there is no property
    }
}

HRESULT CRenderer::getGraphicsPath(IKelGraphicsPath2** out)
{
    if (out == nullptr)
        return E_POINTER;
    m_graphicsPath.AddRef();
    *out = &m_graphicsPath;
    return S_OK;
}

IUnknown* CRenderer::getGraphicsPathObject()
{
    // This reference belongs to the caller, who must release it.
    m_graphicsPath.AddRef();
    return static_cast<IKELTermControl7*>(&m_graphicsPath);
}

int CRenderer::cacheFontWithNewId(int* outId, const LOGFONTA* desc, bool isPointFont, int)
{
    const int id = kelids::nextLocalId();
    // The ID is reported before caching is tried, so the caller receives one even if caching then
    // fails.
    if (outId != nullptr)
        *outId = id;
    if (isPointFont)
        return cachePointFont(id, desc);
    // cacheFont may adjust the description it is given; the host's record is const.
    if (desc == nullptr)
        return cacheFont(id, nullptr);
    LOGFONTA copy = *desc;
    return cacheFont(id, &copy);
}

HRESULT CRenderer::allocateId(int* outId)
{
    if (outId == nullptr)
        return E_POINTER;
    *outId = kelids::allocateId();
    return S_OK;
}

HRESULT CRenderer::getFontName(unsigned index, char* out)
{
    if (index >= kFontNameCount)
        return E_INVALIDARG;
    if (out == nullptr)
        return E_POINTER;
    // The caller's buffer must hold 32 bytes: 31 are copied whatever the name's length, then a
    // terminator. An empty entry yields an empty string and S_FALSE.
    memcpy(out, m_fontNames[index], kFontNameLength - 1);
    out[kFontNameLength - 1] = '\0';
    return m_fontNames[index][0] != '\0' ? S_OK : S_FALSE;
}

HRESULT CRenderer::setFontName(unsigned index, const char* name)
{
    if (index >= kFontNameCount)
        return E_INVALIDARG;
    // A name that does not fit leaves the entry empty rather than cut.
    const size_t length = name != nullptr ? strnlen(name, kFontNameLength) : 0;
    // A name of 31 characters still fits with its terminator; from 32 on, strnlen stops at 32 and
    // the entry is emptied. A null name has length 0 and empties it as well.
    if (length >= kFontNameLength) {
        m_fontNames[index][0] = '\0';
    } else {
        memcpy(m_fontNames[index], name != nullptr ? name : "", length);
        m_fontNames[index][length] = '\0';
    }
    onFontNameChanged(index);
    return S_OK;
}

void CRenderer::onPropertyChanged(int, int) {}
void CRenderer::onFontNameChanged(unsigned) {}
