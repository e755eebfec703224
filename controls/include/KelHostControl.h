/// @file
/// The host control interfaces: every object a host gets from a module answers these, even
/// where it has nothing to do for them. A renderer keeps the defaults documented here.
///
/// Only the slot order and the argument shapes are part of the contract; the host gives the
/// methods no names, so they are named after their family and slot (events8 is slot 8 of
/// IKELTCEvents7). Distinct names keep one family's default from overriding another's. Plain
/// values are 32-bit, "out" arguments are pointers that receive a value when they are not null.
/// The earlier generations of each family (IKELTermControl ... IKELTermControl6 and so on) are
/// prefixes of the newest one, so a host holding an older generation calls the same slots.
#pragma once

#include "kelwin/types.h"

/// The host control interface as a whole; QueryInterface answers it with the host-control face.
KEL_DEFINE_IID(IID_IKELTermControl, 0x01548341, 0xEF19, 0x11D1, 0xB3, 0x29, 0x00, 0x80, 0x5F, 0x81, 0x5C, 0xBF);
/// The first of the two interfaces that IKELTermControl7::setSite() asks of the host's site.
KEL_DEFINE_IID(IID_IKELHostSiteA, 0x32955844, 0x8141, 0x11D1, 0xB3, 0x0B, 0x00, 0x80, 0x5F, 0x81, 0x5C, 0xBF);
/// The second of them.
KEL_DEFINE_IID(IID_IKELHostSiteB, 0x4A415E90, 0xC4B5, 0x11D2, 0xBB, 0x32, 0x00, 0x08, 0xC7, 0x3A, 0xDF, 0xDD);

/// The host's main control interface; the object's identity face. Its earlier generations (IKELTermControl ... IKELTermControl6) are prefixes of it.
struct IKELTermControl7 : IUnknown {
    /// Slot 3; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term3(LONG, LONG) = 0;
    /// Hands over the host's site: the module asks it for IID_IKELHostSiteA and IID_IKELHostSiteB and keeps
    /// what it answers, then releases the site once (the call brings one reference). A null site changes
    /// nothing.
    /// @param value ignored
    /// @param site the site, or null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE setSite(LONG value, IUnknown* site) = 0; // slot 4
    /// Slot 5; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term5(LONG) = 0;
    /// Slot 6; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term6() = 0;
    /// Slot 7; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term7(LONG, LONG) = 0;
    /// Slot 8; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term8(LONG) = 0;
    /// Slot 9; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term9(LONG) = 0;
    /// Slot 10; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term10(LONG, LONG) = 0;
    /// Slot 11; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term11(LONG, LONG) = 0;
    /// Slot 12; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term12() = 0;
    /// Slot 13; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term13(LONG) = 0;
    /// Slot 14; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE term14(LONG) = 0;
};

/// Host control interface: framework hooks.
struct IKELTCMfc : IUnknown {
    /// Slot 3; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mfc3(LONG) = 0;
    /// Slot 4; does nothing.
    /// @return 1.
    virtual HRESULT STDMETHODCALLTYPE mfc4(LONG) = 0;
};

/// Host control interface: printing through the host.
struct IKELTCPrintW32 : IUnknown {
    /// Slot 3; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE print3(LONG, LONG, LONG) = 0;
};

/// Host control interface: the window manager's extended control.
struct IKELTCWinManExtCtrl : IUnknown {
    /// Slot 3; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE extCtrl3(LONG, LONG) = 0;
    /// Keeps a host object until the renderer goes; the reference comes with the call.
    /// @param object the object
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE setHostObject(IUnknown* object) = 0; // slot 4
};

/// Host control interface: sizing notices.
struct IKELTCInformSizing : IUnknown {
    /// Slot 3; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE sizing3(LONG) = 0;
    /// Slot 4; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE sizing4(LONG, LONG, LONG, LONG) = 0;
};

/// Host control interface: events (earlier generations are prefixes).
struct IKELTCEvents7 : IUnknown {
    /// Slot 3: keeps the value for the host.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events3(LONG) = 0;
    /// Slot 4; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events4(LONG, LONG) = 0;
    /// Slot 5; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events5(LONG, LONG) = 0;
    /// Slot 6; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events6(LONG, LONG, LONG, LONG) = 0;
    /// Slot 7; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events7(LONG, LONG, LONG) = 0;
    /// Slot 8: keeps the three values for the host.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events8(LONG, LONG, LONG) = 0;
    /// Slot 9; nothing to do for a renderer.
    /// @param out3 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events9(LONG, LONG, LONG* out3) = 0;
    /// Slot 10; nothing to do for a renderer.
    /// @param out3 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events10(LONG, LONG, LONG* out3) = 0;
    /// Slot 11; nothing to do for a renderer.
    /// @param out3 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events11(LONG, LONG, LONG* out3) = 0;
    /// Slot 12; nothing to do for a renderer.
    /// @param out4 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events12(LONG, LONG, LONG, LONG* out4) = 0;
    /// Slot 13; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE events13(LONG, LONG, LONG) = 0;
};

/// Host control interface: the window manager.
struct IKELTCWinMan2 : IUnknown {
    /// Slot 3: takes over one reference to the object and drops it.
    /// @param object the object, or null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE winMan3(IUnknown* object) = 0;
    /// Slot 4: keeps the value for the host.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE winMan4(LONG) = 0;
};

/// Host control interface: attribute blocks.
struct IKELTCAttribBlock2 : IUnknown {
    /// Slot 3; nothing to do for a renderer.
    /// @param out1 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE attrib3(LONG* out1, LONG, LONG) = 0;
    /// Slot 4; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE attrib4(LONG, LONG) = 0;
    /// Slot 5; nothing to do for a renderer.
    /// @param out2 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE attrib5(LONG, LONG* out2, LONG, LONG, LONG) = 0;
    /// Slot 6; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE attrib6(LONG, LONG, LONG, LONG) = 0;
};

/// Host control interface: frame menus.
struct IKELTCFrameMenu2 : IUnknown {
    /// Slot 3; nothing to do for a renderer.
    /// @param out2 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE menu3(LONG, LONG* out2, LONG, LONG, LONG) = 0;
    /// Slot 4; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE menu4(LONG, LONG) = 0;
    /// Slot 5; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE menu5() = 0;
    /// Slot 6; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE menu6(LONG, LONG, LONG) = 0;
    /// Slot 7; nothing to do for a renderer.
    /// @param out1 receives 0 when not null
    /// @param out2 receives 0 when not null
    /// @param out3 receives 0 when not null
    /// @param out4 receives 0 when not null
    /// @param out5 receives 0 when not null
    /// @param out6 receives 0 when not null
    /// @param out7 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE menu7(LONG* out1, LONG* out2, LONG* out3, LONG* out4, LONG* out5, LONG* out6,
                                            LONG* out7) = 0;
    /// Slot 8; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE menu8(LONG) = 0;
    /// Slot 9; nothing to do for a renderer.
    /// @param out1 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE menu9(LONG* out1) = 0;
    /// Slot 10; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE menu10(LONG) = 0;
};

/// Host control interface: property access; not offered.
struct IKELPropertyAccess : IUnknown {
    /// Slot 3; not offered.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop3(LONG, LONG) = 0;
    /// Slot 4; not offered.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop4(LONG, LONG) = 0;
    /// Slot 5; not offered.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop5(LONG, LONG, LONG) = 0;
    /// Slot 6; not offered.
    /// @param out4 receives -1 when not null
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop6(LONG, LONG, LONG, LONG* out4) = 0;
    /// Slot 7; not offered.
    /// @param out3 receives -1 when not null
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop7(LONG, LONG, LONG* out3) = 0;
    /// Slot 8; not offered.
    /// @param out3 receives -1 when not null
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop8(LONG, LONG, LONG* out3) = 0;
    /// Slot 9; not offered.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop9(LONG, LONG, LONG) = 0;
    /// Slot 10; not offered.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop10(LONG, LONG, LONG) = 0;
    /// Slot 11; not offered.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop11(LONG, LONG, LONG, LONG) = 0;
    /// Slot 12; not offered.
    /// @param out5 receives -1 when not null
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop12(LONG, LONG, LONG, LONG, LONG* out5) = 0;
    /// Slot 13; not offered.
    /// @param out4 receives -1 when not null
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop13(LONG, LONG, LONG, LONG* out4) = 0;
    /// Slot 14; not offered.
    /// @param out4 receives -1 when not null
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE prop14(LONG, LONG, LONG, LONG* out4) = 0;
};

/// Host control interface: masks (earlier generations are prefixes).
struct IKELTCMask5 : IUnknown {
    /// Slot 3; nothing to do for a renderer.
    /// @param out5 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask3(LONG, LONG, LONG, LONG, LONG* out5) = 0;
    /// Slot 4; nothing to do for a renderer.
    /// @param out1 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask4(LONG* out1) = 0;
    /// Slot 5; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask5(LONG) = 0;
    /// Slot 6; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask6(LONG) = 0;
    /// Slot 7; nothing to do for a renderer.
    /// @param out2 receives 0 when not null
    /// @param out3 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask7(LONG, LONG* out2, LONG* out3) = 0;
    /// Slot 8; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask8() = 0;
    /// Slot 9; nothing to do for a renderer.
    /// @param out1 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask9(LONG* out1) = 0;
    /// Slot 10; nothing to do for a renderer.
    /// @param out1 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask10(LONG* out1) = 0;
    /// Slot 11; nothing to do for a renderer.
    /// @param out2 receives 0 when not null
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask11(LONG, LONG* out2) = 0;
    /// Slot 12; nothing to do for a renderer.
    /// @return S_OK.
    virtual HRESULT STDMETHODCALLTYPE mask12(LONG) = 0;
};

/// Host control interface: cell painting; not offered.
struct IKELCellPaintCallout : IUnknown {
    /// Slot 3; not offered.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE cellPaint3(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) = 0;
};

/// Host control interface: media events; not offered.
struct IKELMediaEvents : IUnknown {
    /// Slot 3; not offered.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE media3(LONG) = 0;
};

/// Host control interface: drawing forced by the parent; not offered.
struct IKELParentForcingDraw : IUnknown {
    /// Slot 3; not offered.
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE forcingDraw3(LONG) = 0;
};

/// Offered by command-target objects (the graphics path) to an aggregating host object.
struct IKELAggregate : IUnknown {
    /// Aggregates the object into a host object: from then on its faces count references and answer
    /// QueryInterface through the outer object, while the inner unknown keeps the object's own count.
    /// @param outer the controlling (outer) unknown
    /// @param innerOut receives the inner unknown, without a reference
    /// @param held an object to keep one reference to (a second call with the same one keeps one), or null
    /// @return S_OK.
    virtual HRESULT aggregate(IUnknown* outer, IUnknown** innerOut, IUnknown* held) = 0; // slot 3
};

/// @name Automation's types, opaque here because nothing reads them
///@{
struct ITypeInfo;
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;
typedef LONG DISPID; ///< an automation member id
typedef DWORD LCID;  ///< a locale id
///@}
/// Automation, as command-target objects answer it: not offered, every method answers E_NOTIMPL.
struct IDispatch : IUnknown {
    /// Not offered; the arguments are not touched.
    /// @param count not written
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
    /// Not offered.
    /// @param index,locale,info not used
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    /// Not offered.
    /// @param iid,names,count,locale,ids not used
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, WCHAR** names, UINT count, LCID locale,
                                                    DISPID* ids) = 0;
    /// Not offered.
    /// @param id,iid,locale,flags,params,result,exception,argError not used
    /// @return E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO* exception, UINT* argError) = 0;
};
