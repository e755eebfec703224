// The host control interfaces: every object a host gets from a module answers these, even
// where it has nothing to do for them.
//
// Only the slot order and the argument shapes are part of the contract; the host gives the
// methods no names, so they are named after their slots. Plain values are 32-bit, "out"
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
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE setSite(LONG value, IUnknown* site) = 0; // slot 4
    virtual HRESULT STDMETHODCALLTYPE slot5(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot6() = 0;
    virtual HRESULT STDMETHODCALLTYPE slot7(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot8(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot9(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot10(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot11(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot12() = 0;
    virtual HRESULT STDMETHODCALLTYPE slot13(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot14(LONG) = 0;
};

struct IKELTCMfc : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot4(LONG) = 0;
};

struct IKELTCPrintW32 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG, LONG, LONG) = 0;
};

struct IKELTCWinManExtCtrl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG, LONG) = 0;
    // Keeps the object; the reference comes with the call.
    virtual HRESULT STDMETHODCALLTYPE setHostObject(IUnknown* object) = 0; // slot 4
};

struct IKELTCInformSizing : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot4(LONG, LONG, LONG, LONG) = 0;
};

struct IKELTCEvents7 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot4(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot5(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot6(LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot7(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot8(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot9(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot10(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot11(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot12(LONG, LONG, LONG, LONG* out4) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot13(LONG, LONG, LONG) = 0;
};

struct IKELTCWinMan2 : IUnknown {
    // Takes over one reference to the object and drops it.
    virtual HRESULT STDMETHODCALLTYPE slot3(IUnknown* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot4(LONG) = 0;
};

struct IKELTCAttribBlock2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG* out1, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot4(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot5(LONG, LONG* out2, LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot6(LONG, LONG, LONG, LONG) = 0;
};

struct IKELTCFrameMenu2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG, LONG* out2, LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot4(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot5() = 0;
    virtual HRESULT STDMETHODCALLTYPE slot6(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot7(LONG* out1, LONG* out2, LONG* out3, LONG* out4, LONG* out5, LONG* out6,
                                            LONG* out7) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot8(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot9(LONG* out1) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot10(LONG) = 0;
};

struct IKELPropertyAccess : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot4(LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot5(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot6(LONG, LONG, LONG, LONG* out4) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot7(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot8(LONG, LONG, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot9(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot10(LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot11(LONG, LONG, LONG, LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot12(LONG, LONG, LONG, LONG, LONG* out5) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot13(LONG, LONG, LONG, LONG* out4) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot14(LONG, LONG, LONG, LONG* out4) = 0;
};

struct IKELTCMask5 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG, LONG, LONG, LONG, LONG* out5) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot4(LONG* out1) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot5(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot6(LONG) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot7(LONG, LONG* out2, LONG* out3) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot8() = 0;
    virtual HRESULT STDMETHODCALLTYPE slot9(LONG* out1) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot10(LONG* out1) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot11(LONG, LONG* out2) = 0;
    virtual HRESULT STDMETHODCALLTYPE slot12(LONG) = 0;
};

struct IKELCellPaintCallout : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) = 0;
};

struct IKELMediaEvents : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG) = 0;
};

struct IKELParentForcingDraw : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE slot3(LONG) = 0;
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
