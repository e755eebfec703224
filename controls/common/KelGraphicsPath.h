// The graphics path: polylines recorded while drawing (or added by the host), answering hit
// tests, rectangle queries, crossings and label placement between frames.
#pragma once

#include "CKELCmdTarget.h"
#include "IKelGraphicsPath.h"

#include <vector>

class KelGraphicsPathDefault : public CKELCmdTarget, public IKelGraphicsPath2 {
public:
    KelGraphicsPathDefault();
    ~KelGraphicsPathDefault() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return CKELCmdTarget::QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CKELCmdTarget::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CKELCmdTarget::Release(); }
    void* interfaceFor(const IID& iid) override;

    HRESULT STDMETHODCALLTYPE Clear() override;
    HRESULT STDMETHODCALLTYPE AddPolyline(const POINT* points, int count) override;
    HRESULT STDMETHODCALLTYPE AddPolyPolyline(const POINT* points, const int* counts, int polylines) override;
    HRESULT STDMETHODCALLTYPE GetRectangles(KelRectArray* rects, bool* notEmpty) override;
    HRESULT STDMETHODCALLTYPE HitTest(int x, int y, bool* hit) override;
    HRESULT STDMETHODCALLTYPE IntersectsRect(const RECT* rect, bool* crosses) override;
    HRESULT STDMETHODCALLTYPE Reserved(int) override;
    HRESULT STDMETHODCALLTYPE SetBounds(const RECT* bounds) override;
    HRESULT STDMETHODCALLTYPE SetOrigin(int x, int y) override;
    HRESULT STDMETHODCALLTYPE SetTransform(const float transform[6]) override;
    HRESULT STDMETHODCALLTYPE AvoidRect(RECT* rect, int side, bool* moved) override;

    // Which AvoidRect method runs: sorted (true) or band (false).
    void setSortedAvoidRect(bool sorted) { m_sortedAvoidRect = sorted; }

private:
    bool m_sortedAvoidRect = true;
};
