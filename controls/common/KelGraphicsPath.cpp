#include "KelGraphicsPath.h"

KelGraphicsPathDefault::KelGraphicsPathDefault() = default;
KelGraphicsPathDefault::~KelGraphicsPathDefault() = default;

void* KelGraphicsPathDefault::interfaceFor(const IID& iid)
{
    if (iid == IID_IUnknown || iid == IID_IKelGraphicsPath || iid == IID_IKelGraphicsPath2)
        return static_cast<IKelGraphicsPath2*>(this);
    return nullptr;
}

HRESULT KelGraphicsPathDefault::Clear() { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::AddPolyline(const POINT*, int) { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::AddPolyPolyline(const POINT*, const int*, int) { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::GetRectangles(KelRectArray*, bool*) { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::HitTest(int, int, bool*) { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::IntersectsRect(const RECT*, bool*) { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::Reserved(int) { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::SetBounds(const RECT*) { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::SetOrigin(int, int) { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::SetTransform(const float*) { return E_NOTIMPL; }
HRESULT KelGraphicsPathDefault::AvoidRect(RECT*, int, bool*) { return E_NOTIMPL; }
