// A host-side object for tests: it counts the references and queries it receives and answers
// only the interface IDs it is told to, so a test sees exactly what the module took and gave
// back. It never deletes itself; a count below zero shows a release too many.
#pragma once

#include "kelwin/types.h"

#include <string>
#include <utility>
#include <vector>

class FakeUnknown : public IUnknown {
public:
    // Releases are noted by name in releaseLog when one is given.
    explicit FakeUnknown(const char* name = "", std::vector<std::string>* releaseLog = nullptr)
        : m_name(name), m_releaseLog(releaseLog)
    {
    }
    virtual ~FakeUnknown() = default;
    FakeUnknown(const FakeUnknown&) = delete;
    FakeUnknown& operator=(const FakeUnknown&) = delete;

    // QueryInterface for iid hands out face with a reference added to it.
    void answer(const IID& iid, IUnknown* face) { m_answers.emplace_back(iid, face); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        ++queries;
        *out = nullptr;
        for (const auto& [id, face] : m_answers) {
            if (id == iid) {
                face->AddRef();
                *out = face;
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        if (m_releaseLog != nullptr)
            m_releaseLog->push_back(m_name);
        return static_cast<ULONG>(--refs);
    }

    int refs = 0;
    int queries = 0;

private:
    std::string m_name;
    std::vector<std::string>* m_releaseLog;
    std::vector<std::pair<IID, IUnknown*>> m_answers;
};
