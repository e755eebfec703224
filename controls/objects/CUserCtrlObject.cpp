/*
 * Gives every host control interface a default answer, so that a derived class overrides just what
 * it supports. Most methods ignore their arguments and return a fixed code, with a neutral value
 * in each out parameter. The exceptions keep state: setSite and setHostObject take over a
 * reference that arrives with the call, and events3, events8 and winMan4 store plain numbers.
 * References still held go back to the host in the destructor, which Release triggers when the
 * count reaches zero.
 */
#include "CUserCtrlObject.h"

#include <initializer_list>
#include <utility>

namespace {
// Writes an answer only where the caller gave a place for it, so null out pointers are accepted by
// the methods below.
template <typename T>
void setOut(T* out, T value)
{
    if (out != nullptr)
        *out = value;
}
} // namespace

ULONG CUserCtrlObject::AddRef()
{
    return static_cast<ULONG>(++m_refCount);
}

ULONG CUserCtrlObject::Release()
{
    // Held in a local because the member no longer exists after the delete. A new object starts at
    // 0, so one AddRef followed by one Release already destroys it.
    const LONG count = --m_refCount;
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

CUserCtrlObject::~CUserCtrlObject()
{
    // Walks the addresses of the fields, not their values, so that each can be cleared once its
    // reference is given back.
    for (IUnknown** held : {&m_hostObjectC, &m_hostObjectD, &m_hostSiteB, &m_hostSiteA}) {
        if (*held != nullptr)
            (*held)->Release();
        *held = nullptr;
    }
}

HRESULT CUserCtrlObject::term3(LONG, LONG) { return S_OK; }

// Trades the incoming reference for up to two interface references. For example, a site that
// arrives with a count of 1 and answers only the first interface goes to 2 in the query and back
// to 1 at the end, and m_hostSiteA holds that one. A null site changes nothing: what was held
// before stays.
HRESULT CUserCtrlObject::setSite(LONG, IUnknown* site)
{
    if (site == nullptr)
        return S_OK;
    // The call hands over one reference to the site; keep what we ask of it, drop the rest.
    // Interfaces already held are replaced, not leaked.
    for (auto [iid, held] : {std::pair{&IID_IKELHostSiteA, &m_hostSiteA}, std::pair{&IID_IKELHostSiteB, &m_hostSiteB}}) {
        void* face = nullptr;
        // A site without this interface still replaces the old one, leaving the field null, so the
        // two fields never mix an old site with a new one.
        if (site->QueryInterface(*iid, &face) != S_OK)
            face = nullptr;
        if (*held != nullptr)
            (*held)->Release();
        *held = static_cast<IUnknown*>(face);
    }
    // Comes last, as this may be the reference that keeps the site alive during the queries.
    site->Release();
    return S_OK;
}

HRESULT CUserCtrlObject::term5(LONG) { return S_OK; }
HRESULT CUserCtrlObject::term6() { return S_OK; }
HRESULT CUserCtrlObject::term7(LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::term8(LONG) { return S_OK; }
HRESULT CUserCtrlObject::term9(LONG) { return S_OK; }
HRESULT CUserCtrlObject::term10(LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::term11(LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::term12() { return S_OK; }
HRESULT CUserCtrlObject::term13(LONG) { return S_OK; }
HRESULT CUserCtrlObject::term14(LONG) { return S_OK; }

HRESULT CUserCtrlObject::mfc3(LONG) { return S_OK; }
// 1 is the value of S_FALSE: SUCCEEDED accepts it, but a comparison with S_OK does not.
HRESULT CUserCtrlObject::mfc4(LONG) { return 1; }
HRESULT CUserCtrlObject::print3(LONG, LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::extCtrl3(LONG, LONG) { return S_OK; }

HRESULT CUserCtrlObject::setHostObject(IUnknown* object)
{
    // The reference comes with the call. One already held is given back: a second object
    // replaces the first, and the same object again brings a reference that is already kept.
    if (m_hostObjectC != nullptr)
        m_hostObjectC->Release();
    // Null is allowed and simply leaves nothing held.
    m_hostObjectC = object;
    return S_OK;
}

HRESULT CUserCtrlObject::sizing3(LONG) { return S_OK; }
HRESULT CUserCtrlObject::sizing4(LONG, LONG, LONG, LONG) { return S_OK; }

HRESULT CUserCtrlObject::events3(LONG value)
{
    // The same slot as the second argument of events8, so the later call wins: events8(5, 6, 7)
    // and then events3(9) leave 5, 9, 7.
    m_eventValues[1] = value;
    return S_OK;
}
HRESULT CUserCtrlObject::events4(LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::events5(LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::events6(LONG, LONG, LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::events7(LONG, LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::events8(LONG a, LONG b, LONG c)
{
    m_eventValues[0] = a;
    m_eventValues[1] = b;
    m_eventValues[2] = c;
    return S_OK;
}
// Success with a zero result; this and the next three differ only in which argument is the out
// parameter.
HRESULT CUserCtrlObject::events9(LONG, LONG, LONG* out3) { setOut(out3, 0); return S_OK; }
HRESULT CUserCtrlObject::events10(LONG, LONG, LONG* out3) { setOut(out3, 0); return S_OK; }
HRESULT CUserCtrlObject::events11(LONG, LONG, LONG* out3) { setOut(out3, 0); return S_OK; }
HRESULT CUserCtrlObject::events12(LONG, LONG, LONG, LONG* out4) { setOut(out4, 0); return S_OK; }
HRESULT CUserCtrlObject::events13(LONG, LONG, LONG) { return S_OK; }

// The reference comes with the call, as in setHostObject, but the object is not kept, so it is
// given back at once.
HRESULT CUserCtrlObject::winMan3(IUnknown* object)
{
    if (object != nullptr)
        object->Release();
    return S_OK;
}
HRESULT CUserCtrlObject::winMan4(LONG value)
{
    m_winManValue = value;
    return S_OK;
}

HRESULT CUserCtrlObject::attrib3(LONG* out1, LONG, LONG) { setOut(out1, 0); return S_OK; }
HRESULT CUserCtrlObject::attrib4(LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::attrib5(LONG, LONG* out2, LONG, LONG, LONG) { setOut(out2, 0); return S_OK; }
HRESULT CUserCtrlObject::attrib6(LONG, LONG, LONG, LONG) { return S_OK; }

HRESULT CUserCtrlObject::menu3(LONG, LONG* out2, LONG, LONG, LONG) { setOut(out2, 0); return S_OK; }
HRESULT CUserCtrlObject::menu4(LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::menu5() { return S_OK; }
HRESULT CUserCtrlObject::menu6(LONG, LONG, LONG) { return S_OK; }
HRESULT CUserCtrlObject::menu7(LONG* out1, LONG* out2, LONG* out3, LONG* out4, LONG* out5, LONG* out6, LONG* out7)
{
    // Each pointer is checked on its own, so a caller may ask for some of the seven values and
    // pass null for the rest.
    for (LONG* out : {out1, out2, out3, out4, out5, out6, out7})
        setOut(out, 0);
    return S_OK;
}
HRESULT CUserCtrlObject::menu8(LONG) { return S_OK; }
HRESULT CUserCtrlObject::menu9(LONG* out1) { setOut(out1, 0); return S_OK; }
HRESULT CUserCtrlObject::menu10(LONG) { return S_OK; }

// Unlike the groups above, the property calls report that they are not implemented.
HRESULT CUserCtrlObject::prop3(LONG, LONG) { return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop4(LONG, LONG) { return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop5(LONG, LONG, LONG) { return E_NOTIMPL; }
// The out value is set to -1 even though the call fails, so a caller that ignores the return code
// does not read an uninitialized variable.
HRESULT CUserCtrlObject::prop6(LONG, LONG, LONG, LONG* out4) { setOut(out4, -1); return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop7(LONG, LONG, LONG* out3) { setOut(out3, -1); return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop8(LONG, LONG, LONG* out3) { setOut(out3, -1); return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop9(LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop10(LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop11(LONG, LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop12(LONG, LONG, LONG, LONG, LONG* out5) { setOut(out5, -1); return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop13(LONG, LONG, LONG, LONG* out4) { setOut(out4, -1); return E_NOTIMPL; }
HRESULT CUserCtrlObject::prop14(LONG, LONG, LONG, LONG* out4) { setOut(out4, -1); return E_NOTIMPL; }

// This group succeeds again, and its out values are 0, not the -1 of the property calls.
HRESULT CUserCtrlObject::mask3(LONG, LONG, LONG, LONG, LONG* out5) { setOut(out5, 0); return S_OK; }
HRESULT CUserCtrlObject::mask4(LONG* out1) { setOut(out1, 0); return S_OK; }
HRESULT CUserCtrlObject::mask5(LONG) { return S_OK; }
HRESULT CUserCtrlObject::mask6(LONG) { return S_OK; }
HRESULT CUserCtrlObject::mask7(LONG, LONG* out2, LONG* out3)
{
    setOut(out2, 0);
    setOut(out3, 0);
    return S_OK;
}
HRESULT CUserCtrlObject::mask8() { return S_OK; }
HRESULT CUserCtrlObject::mask9(LONG* out1) { setOut(out1, 0); return S_OK; }
HRESULT CUserCtrlObject::mask10(LONG* out1) { setOut(out1, 0); return S_OK; }
HRESULT CUserCtrlObject::mask11(LONG, LONG* out2) { setOut(out2, 0); return S_OK; }
HRESULT CUserCtrlObject::mask12(LONG) { return S_OK; }

// These last three also answer E_NOTIMPL, so a derived class has to override them to take part.
HRESULT CUserCtrlObject::cellPaint3(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT CUserCtrlObject::media3(LONG) { return E_NOTIMPL; }
HRESULT CUserCtrlObject::forcingDraw3(LONG) { return E_NOTIMPL; }
