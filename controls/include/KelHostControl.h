// The host control interfaces: every object a host gets from a module answers these, even
// where it has nothing to do for them.
//
// Only the slot order and the argument shapes are part of the contract; the host gives the
// methods no names, so they are named after their family and slot (events8 is slot 8 of
// IKELTCEvents7). Distinct names keep one family's default from overriding another's. Plain values are 32-bit, "out"
// arguments are pointers that receive a value when they are not null. The earlier generations
// of each family (IKELTermControl ... IKELTermControl6 and so on) are prefixes of the newest
// one, so a host holding an older generation calls the same slots.
#pragma once

#include "kelwin/types.h"

// The host control interface as a whole; QueryInterface answers it with the host-control face.
KEL_DEFINE_IID(IID_IKELTermControl, 0x01548341, 0xEF19, 0x11D1, 0xB3, 0x29, 0x00, 0x80, 0x5F, 0x81, 0x5C, 0xBF);
// The two interfaces that IKELTermControl7 slot 4 asks of the site the host hands over.
KEL_DEFINE_IID(IID_IKELHostSiteA, 0x32955844, 0x8141, 0x11D1, 0xB3, 0x0B, 0x00, 0x80, 0x5F, 0x81, 0x5C, 0xBF);
KEL_DEFINE_IID(IID_IKELHostSiteB, 0x4A415E90, 0xC4B5, 0x11D2, 0xBB, 0x32, 0x00, 0x08, 0xC7, 0x3A, 0xDF, 0xDD);

struct IKELTermControl7 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE term3(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE setSite(LONG value, IUnknown* site) = 0; // slot 4
    virtual HRESULT STDMETHODCALLTYPE term5(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE term6() = 0;
    virtual HRESULT STDMETHODCALLTYPE term7(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE term8(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE term9(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE term10(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE term11(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE term12() = 0;
    virtual HRESULT STDMETHODCALLTYPE term13(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE term14(LONG) = 0;
};

struct IKELTCMfc : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE mfc3(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE mfc4(LONG) = 0;
};

struct IKELTCPrintW32 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE print3(LONG, LONG, LONG) = 0;
};

struct IKELTCWinManExtCtrl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE extCtrl3(LONG, LONG) = 0;
    // Keeps the object; the reference comes with the call.
    virtual HRESULT STDMETHODCALLTYPE setHostObject(IUnknown* object) = 0; // slot 4
};

struct IKELTCInformSizing : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE sizing3(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE sizing4(LONG, LONG, LONG, LONG) = 0;
};

struct IKELTCEvents7 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE events3(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE events4(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE events5(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE events6(LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE events7(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE events8(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE events9(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE events10(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE events11(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE events12(LONG, LONG, LONG, LONG* out4) = 0;
    virtual HRESULT STDMETHODCALLTYPE events13(LONG, LONG, LONG) = 0;
};

struct IKELTCWinMan2 : IUnknown {
    // Takes over one reference to the object and drops it.
    virtual HRESULT STDMETHODCALLTYPE winMan3(IUnknown* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE winMan4(LONG) = 0;
};

struct IKELTCAttribBlock2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE attrib3(LONG* out1, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE attrib4(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE attrib5(LONG, LONG* out2, LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE attrib6(LONG, LONG, LONG, LONG) = 0;
};

struct IKELTCFrameMenu2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE menu3(LONG, LONG* out2, LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE menu4(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE menu5() = 0;
    virtual HRESULT STDMETHODCALLTYPE menu6(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE menu7(LONG* out1, LONG* out2, LONG* out3, LONG* out4, LONG* out5, LONG* out6,
                                            LONG* out7) = 0;
    virtual HRESULT STDMETHODCALLTYPE menu8(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE menu9(LONG* out1) = 0;
    virtual HRESULT STDMETHODCALLTYPE menu10(LONG) = 0;
};

struct IKELPropertyAccess : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE prop3(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop4(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop5(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop6(LONG, LONG, LONG, LONG* out4) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop7(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop8(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop9(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop10(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop11(LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop12(LONG, LONG, LONG, LONG, LONG* out5) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop13(LONG, LONG, LONG, LONG* out4) = 0;
    virtual HRESULT STDMETHODCALLTYPE prop14(LONG, LONG, LONG, LONG* out4) = 0;
};

struct IKELTCMask5 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE mask3(LONG, LONG, LONG, LONG, LONG* out5) = 0;
    virtual HRESULT STDMETHODCALLTYPE mask4(LONG* out1) = 0;
    virtual HRESULT STDMETHODCALLTYPE mask5(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE mask6(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE mask7(LONG, LONG* out2, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE mask8() = 0;
    virtual HRESULT STDMETHODCALLTYPE mask9(LONG* out1) = 0;
    virtual HRESULT STDMETHODCALLTYPE mask10(LONG* out1) = 0;
    virtual HRESULT STDMETHODCALLTYPE mask11(LONG, LONG* out2) = 0;
    virtual HRESULT STDMETHODCALLTYPE mask12(LONG) = 0;
};

struct IKELCellPaintCallout : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE cellPaint3(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) = 0;
};

struct IKELMediaEvents : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE media3(LONG) = 0;
};

struct IKELParentForcingDraw : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE forcingDraw3(LONG) = 0;
};

// Offered by command-target objects (the graphics path) to an aggregating host object.
struct IKELAggregate : IUnknown {
    // Hands out the inner unknown (without a reference) and keeps one reference to held.
    virtual HRESULT aggregate(IUnknown* outer, IUnknown** innerOut, IUnknown* held) = 0; // slot 3
};

// Automation is not offered: every method answers E_NOTIMPL. The types it would pass are
// opaque here because nothing reads them.
struct ITypeInfo;
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;
typedef LONG DISPID;
typedef DWORD LCID;
struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, WCHAR** names, UINT count, LCID locale,
                                                    DISPID* ids) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO* exception, UINT* argError) = 0;
};
