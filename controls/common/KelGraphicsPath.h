// The graphics path: polylines recorded while drawing (or added by the host), answering hit
// tests, rectangle queries, crossings and label placement between frames.
//
// Each polyline is stored closed down to the baseline (the bottom of the bounds, moved by the
// origin's y), so that the area it answers for is the one between the series and the baseline;
// a gap marker (y -999999 or -999998) splits that area. The region of all polylines is built
// on the first question after a change and kept until the next one.
//
// A host records the same series frame after frame, and every frame starts by clearing the
// path: so the rectangles of the last region built are kept with the polylines and origin they
// were made from, and a region asked for the same polylines and origin again is made from those
// rectangles instead of being scan-converted.
#pragma once

#include "CKELCmdTarget.h"
#include "IKelGraphicsPath.h"

#include <vector>

class KelGraphicsPathDefault : public CKELCmdTarget, public IKelGraphicsPath2 {
public:
    KelGraphicsPathDefault();
    ~KelGraphicsPathDefault() override;
    KelGraphicsPathDefault(const KelGraphicsPathDefault&) = delete;
    KelGraphicsPathDefault& operator=(const KelGraphicsPathDefault&) = delete;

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
    // Regions scan-converted from the polylines so far; those made again from the rectangles
    // of the last one built do not count.
    size_t regionScans() const { return m_regionScans; }

private:
    void _buildRegion();
    void _regionFigures(std::vector<POINT>& points, std::vector<DWORD>& counts) const;
    void _deleteRegion();
    bool _reuseBuiltRegion();
    void _keepBuiltRegion();
    // Cohen-Sutherland in single precision, the bottom and right edges inside. On true the
    // clipped ends, rounded, are written back.
    static bool _clipSegment(LONG& x1, LONG& y1, LONG& x2, LONG& y2, const RECT& rect);
    POINT _transformed(LONG x, LONG y) const;
    void _avoidSorted(RECT* rect, int side, bool* moved);
    void _avoidBand(RECT* rect, int side, bool* moved);

    RECT m_bounds{};
    POINT m_origin{};
    HRGN m_region = nullptr;
    // The last build made no region because a figure left the 32-bit range through the origin:
    // the answers stay those of an empty region until the polylines change, not a build at
    // whatever origin the next question finds.
    bool m_regionRefused = false;
    std::vector<POINT> m_points;
    std::vector<int> m_counts;
    float m_transform[6] = {1, 0, 0, 1, 0, 0};
    bool m_sortedAvoidRect = true;

    // The last region built: its data (GetRegionData) and what it was made from.
    struct BuiltRegion {
        std::vector<POINT> points;
        std::vector<int> counts;
        POINT origin{};
        std::vector<char> data;
    };
    BuiltRegion m_built;
    size_t m_regionScans = 0;
};
