/*
 * Counts, queries and deletes an object that may be taken into a host object. Once aggregate has
 * set an outer unknown, the public reference and query calls are forwarded to it, while the inner
 * unknown works directly on m_ownRefCount and so controls this object's lifetime. Both routes meet
 * in lookup, which finds a face, and in ownRelease, where the object deletes itself at zero.
 */
#include "CKELCmdTarget.h"

CKELCmdTarget::~CKELCmdTarget()
{
    // The inner unknown has no count of its own, so it lives exactly as long as its target.
    delete m_inner;
    if (m_aggregateHeld != nullptr)
        m_aggregateHeld->Release();
}

HRESULT CKELCmdTarget::QueryInterface(REFIID iid, void** out)
{
    if (m_outer != nullptr)
        return m_outer->QueryInterface(iid, out);
    return lookup(iid, out);
}

HRESULT CKELCmdTarget::lookup(REFIID iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    void* face = interfaceFor(iid);
    *out = face;
    if (face == nullptr)
        return E_NOINTERFACE;
    // Reaches the outer unknown when aggregated, because the face handed out will be released
    // through it too.
    AddRef();
    return S_OK;
}

ULONG CKELCmdTarget::AddRef()
{
    if (m_outer != nullptr)
        return m_outer->AddRef();
    return static_cast<ULONG>(++m_ownRefCount);
}

ULONG CKELCmdTarget::Release()
{
    if (m_outer != nullptr)
        return m_outer->Release();
    return ownRelease();
}

ULONG CKELCmdTarget::ownRelease()
{
    if (m_ownRefCount == 0)
        return 0;
    // The last count is the owner's, so a surplus release leaves it at 1; releaseOwner clears
    // m_owned first to get past this.
    if (m_owned && m_ownRefCount == 1)
        return 1;
    const LONG count = --m_ownRefCount;
    if (count == 0) {
        onFinalRelease();
        delete this;
    }
    return static_cast<ULONG>(count);
}

void CKELCmdTarget::takeOwnerReference()
{
    ++m_ownRefCount;
    m_owned = true;
}

void CKELCmdTarget::releaseOwner()
{
    m_owned = false;
    ownRelease();
}

void* CKELCmdTarget::interfaceFor(const IID&) { return nullptr; }
void CKELCmdTarget::onFinalRelease() {}
int CKELCmdTarget::reserved18() { return 1; }

HRESULT CKELCmdTarget::aggregate(IUnknown* outer, IUnknown** innerOut, IUnknown* held)
{
    // A second aggregation hands out the same inner unknown: the aggregator may still hold the
    // first one, so it can be neither freed nor left behind.
    if (m_inner == nullptr)
        m_inner = new CKELInnerUnknown(this);
    // Kept without AddRef: counting the outer, which holds this object, would form a cycle.
    m_outer = outer;
    if (innerOut != nullptr)
        *innerOut = m_inner;
    if (held != nullptr && held != m_aggregateHeld) {
        // Taken before the old one is released, in case that release would drop the last reference
        // to the new one.
        held->AddRef();
        if (m_aggregateHeld != nullptr)
            m_aggregateHeld->Release();
        m_aggregateHeld = held;
    }
    return S_OK;
}

HRESULT CKELCmdTarget::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT CKELCmdTarget::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT CKELCmdTarget::GetIDsOfNames(REFIID, WCHAR**, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT CKELCmdTarget::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT CKELCmdTarget::CKELInnerUnknown::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown) {
        if (out == nullptr)
            return E_POINTER;
        *out = this;
        ++m_target->m_ownRefCount;
        return S_OK;
    }
    return m_target->lookup(iid, out);
}

ULONG CKELCmdTarget::CKELInnerUnknown::AddRef()
{
    return static_cast<ULONG>(++m_target->m_ownRefCount);
}

ULONG CKELCmdTarget::CKELInnerUnknown::Release()
{
    return m_target->ownRelease();
}
