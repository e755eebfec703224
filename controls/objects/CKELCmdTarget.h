// An aggregatable host-control object: a host object may take it in as its inner part, after
// which every face counts and queries through the host object (the outer unknown), while the
// inner unknown keeps the object's own count.
#pragma once

#include "CUserCtrlObject.h"

class CKELCmdTarget : public CUserCtrlObject, public IKELAggregate, public IDispatch {
public:
    CKELCmdTarget() = default;
    ~CKELCmdTarget() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // The face that answers iid, or null; QueryInterface adds the reference.
    virtual void* interfaceFor(const IID& iid);
    // Runs just before the object deletes itself.
    virtual void onFinalRelease();
    virtual int reserved18();

    HRESULT aggregate(IUnknown* outer, IUnknown** innerOut, IUnknown* held) override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, WCHAR** names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    LONG ownRefCount() const { return m_ownRefCount; }

    // For an object that another object owns and hands out (the renderer's graphics path): the
    // owner's one reference, taken here, can only be given back by releaseOwner, so that a
    // holder releasing once too often never frees the object under its owner. After
    // releaseOwner the object lives on while holders still have references, and goes with the
    // last one.
    void takeOwnerReference();
    void releaseOwner();

protected:
    // The object's own lookup, without the outer unknown.
    HRESULT lookup(REFIID iid, void** out);
    ULONG ownRelease();

private:
    class CKELInnerUnknown final : public IUnknown {
    public:
        explicit CKELInnerUnknown(CKELCmdTarget* target) : m_target(target) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;

    private:
        CKELCmdTarget* m_target;
    };

    LONG m_ownRefCount = 0;
    bool m_owned = false;
    IUnknown* m_outer = nullptr;
    CKELInnerUnknown* m_inner = nullptr;
    IUnknown* m_aggregateHeld = nullptr;
};
