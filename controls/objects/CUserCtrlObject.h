// The host-control part of every object the module hands to a host: the fourteen host control
// interfaces with their default answers, a reference count, and the host values it keeps.
#pragma once

#include "KelHostControl.h"

// Joins fourteen host interfaces in one object, with a single AddRef and Release that serve all of
// their faces. A derived class supplies QueryInterface and overrides the calls it wants to answer;
// the rest fall back to the defaults. The order of the bases fixes the object's layout: the first
// one provides the primary table, to which new virtual methods are added, so reordering the bases
// or adding a virtual method here moves entries that a binary caller may rely on. Faces must be
// handed out as pointers to the matching base, since each base has its own table pointer.
class CUserCtrlObject : public IKELTermControl7,
                        public IKELTCMfc,
                        public IKELTCPrintW32,
                        public IKELTCWinManExtCtrl,
                        public IKELTCInformSizing,
                        public IKELTCEvents7,
                        public IKELTCWinMan2,
                        public IKELTCAttribBlock2,
                        public IKELTCFrameMenu2,
                        public IKELPropertyAccess,
                        public IKELTCMask5,
                        public IKELCellPaintCallout,
                        public IKELMediaEvents,
                        public IKELParentForcingDraw {
public:
    // The count starts at 0, not 1: whoever creates the object has to take the first reference.
    CUserCtrlObject() = default;
    // A copy would share the held host pointers without references of its own, and both
    // destructors would release them.
    CUserCtrlObject(const CUserCtrlObject&) = delete;
    CUserCtrlObject& operator=(const CUserCtrlObject&) = delete;

    // QueryInterface is the derived class's: each decides which faces it answers.
    ULONG STDMETHODCALLTYPE AddRef() override;
    // No guard against releasing more often than referenced: a plain object must not be.
    ULONG STDMETHODCALLTYPE Release() override;

    // The three IUnknown methods and the twelve from here to term14 fill slots 0 to 14 (3 + 12 =
    // 15), which is why the destructor below lands on slot 15.
    HRESULT STDMETHODCALLTYPE term3(LONG, LONG) override;
    // Consumes one reference to site, so the caller must not release that one again; the number is
    // ignored.
    HRESULT STDMETHODCALLTYPE setSite(LONG value, IUnknown* site) override;
    HRESULT STDMETHODCALLTYPE term5(LONG) override;
    HRESULT STDMETHODCALLTYPE term6() override;
    HRESULT STDMETHODCALLTYPE term7(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE term8(LONG) override;
    HRESULT STDMETHODCALLTYPE term9(LONG) override;
    HRESULT STDMETHODCALLTYPE term10(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE term11(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE term12() override;
    HRESULT STDMETHODCALLTYPE term13(LONG) override;
    HRESULT STDMETHODCALLTYPE term14(LONG) override;

    // Slot 15 of the primary table. (The Itanium C++ ABI gives a virtual destructor two
    // entries, so the slots that derived classes add after it start at 17.)
    virtual ~CUserCtrlObject();

    HRESULT STDMETHODCALLTYPE mfc3(LONG) override;
    // The one default here that returns neither S_OK nor an error code.
    HRESULT STDMETHODCALLTYPE mfc4(LONG) override;
    HRESULT STDMETHODCALLTYPE print3(LONG, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE extCtrl3(LONG, LONG) override;
    // Takes over the caller's reference and holds it until the next call or the destructor.
    HRESULT STDMETHODCALLTYPE setHostObject(IUnknown* object) override;
    HRESULT STDMETHODCALLTYPE sizing3(LONG) override;
    HRESULT STDMETHODCALLTYPE sizing4(LONG, LONG, LONG, LONG) override;

    // Changes only the middle one of the three stored event values; events8 sets all three.
    HRESULT STDMETHODCALLTYPE events3(LONG) override;
    HRESULT STDMETHODCALLTYPE events4(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE events5(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE events6(LONG, LONG, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE events7(LONG, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE events8(LONG, LONG, LONG) override;
    // From here to events12 the out parameter may be null, and otherwise receives 0.
    HRESULT STDMETHODCALLTYPE events9(LONG, LONG, LONG* out3) override;
    HRESULT STDMETHODCALLTYPE events10(LONG, LONG, LONG* out3) override;
    HRESULT STDMETHODCALLTYPE events11(LONG, LONG, LONG* out3) override;
    HRESULT STDMETHODCALLTYPE events12(LONG, LONG, LONG, LONG* out4) override;
    HRESULT STDMETHODCALLTYPE events13(LONG, LONG, LONG) override;

    // Consumes the reference passed in, though the object is not stored; an override has to
    // release it or keep it.
    HRESULT STDMETHODCALLTYPE winMan3(IUnknown* object) override;
    HRESULT STDMETHODCALLTYPE winMan4(LONG) override;

    // The out parameter comes first here but second in attrib5, so the position has to be checked
    // for each method.
    HRESULT STDMETHODCALLTYPE attrib3(LONG* out1, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE attrib4(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE attrib5(LONG, LONG* out2, LONG, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE attrib6(LONG, LONG, LONG, LONG) override;

    HRESULT STDMETHODCALLTYPE menu3(LONG, LONG* out2, LONG, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE menu4(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE menu5() override;
    HRESULT STDMETHODCALLTYPE menu6(LONG, LONG, LONG) override;
    // All seven parameters are outputs, and each may be null.
    HRESULT STDMETHODCALLTYPE menu7(LONG* out1, LONG* out2, LONG* out3, LONG* out4, LONG* out5, LONG* out6,
                                    LONG* out7) override;
    HRESULT STDMETHODCALLTYPE menu8(LONG) override;
    HRESULT STDMETHODCALLTYPE menu9(LONG* out1) override;
    HRESULT STDMETHODCALLTYPE menu10(LONG) override;

    // From here to prop14 the default is E_NOTIMPL; an override must return a success code for its
    // answer to count.
    HRESULT STDMETHODCALLTYPE prop3(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE prop4(LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE prop5(LONG, LONG, LONG) override;
    // Where this group has an out parameter, the default writes -1 to it despite the error.
    HRESULT STDMETHODCALLTYPE prop6(LONG, LONG, LONG, LONG* out4) override;
    HRESULT STDMETHODCALLTYPE prop7(LONG, LONG, LONG* out3) override;
    HRESULT STDMETHODCALLTYPE prop8(LONG, LONG, LONG* out3) override;
    HRESULT STDMETHODCALLTYPE prop9(LONG, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE prop10(LONG, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE prop11(LONG, LONG, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE prop12(LONG, LONG, LONG, LONG, LONG* out5) override;
    HRESULT STDMETHODCALLTYPE prop13(LONG, LONG, LONG, LONG* out4) override;
    HRESULT STDMETHODCALLTYPE prop14(LONG, LONG, LONG, LONG* out4) override;

    // Back to success by default, with 0 in each out parameter that is not null.
    HRESULT STDMETHODCALLTYPE mask3(LONG, LONG, LONG, LONG, LONG* out5) override;
    HRESULT STDMETHODCALLTYPE mask4(LONG* out1) override;
    HRESULT STDMETHODCALLTYPE mask5(LONG) override;
    HRESULT STDMETHODCALLTYPE mask6(LONG) override;
    HRESULT STDMETHODCALLTYPE mask7(LONG, LONG* out2, LONG* out3) override;
    HRESULT STDMETHODCALLTYPE mask8() override;
    HRESULT STDMETHODCALLTYPE mask9(LONG* out1) override;
    HRESULT STDMETHODCALLTYPE mask10(LONG* out1) override;
    HRESULT STDMETHODCALLTYPE mask11(LONG, LONG* out2) override;
    HRESULT STDMETHODCALLTYPE mask12(LONG) override;

    // Not implemented by default, like the two calls after it.
    HRESULT STDMETHODCALLTYPE cellPaint3(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) override;
    HRESULT STDMETHODCALLTYPE media3(LONG) override;
    HRESULT STDMETHODCALLTYPE forcingDraw3(LONG) override;

protected:
    // A plain counter without atomic operations, so references must not be taken and released on
    // several threads at once. CKELCmdTarget overrides AddRef and Release and counts in a field of
    // its own, leaving this one at 0.
    LONG m_refCount = 0;

private:
    // An owned reference or null. It holds the pointer that the query for the site's first
    // interface returned, stored as IUnknown, so it has to be cast to that interface before its
    // methods are called.
    IUnknown* m_hostSiteA = nullptr;
    // Held in the same way for the second interface; either one may be null while the other is
    // set.
    IUnknown* m_hostSiteB = nullptr;
    // Owned as well: setHostObject stores it without AddRef because the reference was handed over.
    IUnknown* m_hostObjectC = nullptr;
    IUnknown* m_hostObjectD = nullptr;
    // Zero until the host calls events3 or events8.
    LONG m_eventValues[3] = {0, 0, 0};
    // The number last passed to winMan4, kept without any check of its range.
    LONG m_winManValue = 0;
};
