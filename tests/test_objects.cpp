// The host control object base: the default answers of the fourteen host control interfaces,
// the host objects it keeps, and the counting and aggregation rules of the command target.
#include "CKELCmdTarget.h"
#include "CRendererOgl.h"
#include "CUserCtrlObject.h"
#include "FakeUnknown.h"
#include "ModuleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A fill value that differs from 0 and -1, the two values the slots store, so that any write to an
// out pointer shows.
constexpr LONG kUntouched = 0x5A5A5A5A;

// A plain host-control object, as a module's control would derive it.
class TestCtrl : public CUserCtrlObject {
public:
    // The event list is optional and not owned; if given, it must outlive the object, because the
    // destructor writes to it.
    explicit TestCtrl(std::vector<std::string>* events = nullptr) : m_events(events) {}
    ~TestCtrl() override
    {
        if (m_events != nullptr)
            m_events->push_back("destroyed");
    }
    // Both ids get the same pointer, so the object keeps one identity. The out pointer is cleared
    // before the check, so a refused query leaves null; it must not be null itself.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IKELTermControl)
            return E_NOINTERFACE;
        *out = static_cast<IKELTermControl7*>(this);
        // The caller owns this reference and has to release it.
        AddRef();
        return S_OK;
    }

private:
    std::vector<std::string>* m_events;
};

// A command target that answers IUnknown and the host control interface with its host-control face.
class TestTarget : public CKELCmdTarget {
public:
    // Unlike TestCtrl, this class needs a list: the destructor and onFinalRelease write to it
    // without a null check.
    explicit TestTarget(std::vector<std::string>* events) : m_events(events) {}
    ~TestTarget() override { m_events->push_back("destroyed"); }
    // Returns the bare face without counting; the base class's QueryInterface adds the reference,
    // to the object's own count or to the outer object's when aggregated.
    void* interfaceFor(const IID& iid) override
    {
        if (iid == IID_IUnknown || iid == IID_IKELTermControl)
            return static_cast<IKELTermControl7*>(this);
        return nullptr;
    }
    // Recorded separately from the destructor so that tests can check that it runs first.
    void onFinalRelease() override { m_events->push_back("finalRelease"); }

private:
    std::vector<std::string>* m_events;
};

// The static_cast moves the pointer to the part of the object that holds I's table of functions.
// That adjusted address must be kept, as a slot call through another face's address would reach a
// different function.
template <typename I>
void* faceOf(CUserCtrlObject* object)
{
    return static_cast<I*>(object);
}

// One host control slot: its arguments after the interface pointer ('v' a value, 'o' an out
// pointer), its result and what it stores through every out pointer.
struct HostSlot {
    const char* face;
    void* (*faceOf)(CUserCtrlObject*);
    // Index in the interface's function table. 0 to 2 are QueryInterface, AddRef and Release, so
    // an interface's own methods start at 3.
    size_t slot;
    const char* shape;
    HRESULT result;
    // Has no meaning for a shape without an 'o'; such rows hold 0.
    LONG outValue;
};

// Gives rows a readable name in failure messages and in the trace of the loaded-module test.
std::ostream& operator<<(std::ostream& os, const HostSlot& s) { return os << s.face << " slot " << s.slot; }

// Calls a slot with the argument shape of the row: values 7, outs from `outs` (or all null).
HRESULT callShape(void* face, const HostSlot& row, LONG* outs)
{
    size_t next = 0;
    // Each call hands out the next element of `outs`, so the number and order of calls decide
    // which argument gets which element.
    auto o = [&]() -> LONG* { return outs != nullptr ? &outs[next++] : nullptr; };
    const LONG v = 7;
    // A std::string makes the comparisons below compare text; with const char* they would compare
    // addresses.
    const std::string shape = row.shape;
    const size_t slot = row.slot;
    if (shape.empty())
        return callSlot<HRESULT>(face, slot);
    if (shape == "v")
        return callSlot<HRESULT>(face, slot, v);
    if (shape == "vv")
        return callSlot<HRESULT>(face, slot, v, v);
    if (shape == "vvv")
        return callSlot<HRESULT>(face, slot, v, v, v);
    if (shape == "vvvv")
        return callSlot<HRESULT>(face, slot, v, v, v, v);
    if (shape == "vvvvvvvvvv")
        return callSlot<HRESULT>(face, slot, v, v, v, v, v, v, v, v, v, v);
    if (shape == "o")
        return callSlot<HRESULT>(face, slot, o());
    if (shape == "vo")
        return callSlot<HRESULT>(face, slot, v, o());
    if (shape == "vvo")
        return callSlot<HRESULT>(face, slot, v, v, o());
    if (shape == "vvvo")
        return callSlot<HRESULT>(face, slot, v, v, v, o());
    if (shape == "vvvvo")
        return callSlot<HRESULT>(face, slot, v, v, v, v, o());
    if (shape == "ovv") {
        LONG* out1 = o();
        return callSlot<HRESULT>(face, slot, out1, v, v);
    }
    if (shape == "vovvv")
        return callSlot<HRESULT>(face, slot, v, o(), v, v, v);
    // The out pointers are fetched in statements of their own because the order in which function
    // arguments are evaluated is not fixed; two o() calls in one argument list could swap the
    // elements.
    if (shape == "voo") {
        LONG* out2 = o();
        LONG* out3 = o();
        return callSlot<HRESULT>(face, slot, v, out2, out3);
    }
    if (shape == "ooooooo") {
        LONG* p[7];
        for (LONG*& out : p)
            out = o();
        return callSlot<HRESULT>(face, slot, p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
    }
    // A new shape in the table needs its own branch above; until it has one, its row fails here
    // rather than passing unnoticed.
    ADD_FAILURE() << "no call for the shape \"" << shape << "\"";
    return E_FAIL;
}

// Three slots are left out because they take an object pointer, for which the value 7 would be no
// valid address: slot 4 of IKELTermControl7 and of IKELTCWinManExtCtrl, and slot 3 of
// IKELTCWinMan2. They have tests of their own. Among the rows, slot 4 of IKELTCMfc stands out by
// answering 1, and the out pointers of IKELPropertyAccess receive -1 along with E_NOTIMPL.
constexpr HostSlot kHostSlots[] = {
    {"IKELTermControl7", faceOf<IKELTermControl7>, 3, "vv", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 5, "v", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 6, "", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 7, "vv", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 8, "v", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 9, "v", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 10, "vv", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 11, "vv", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 12, "", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 13, "v", S_OK, 0},
    {"IKELTermControl7", faceOf<IKELTermControl7>, 14, "v", S_OK, 0},
    {"IKELTCMfc", faceOf<IKELTCMfc>, 3, "v", S_OK, 0},
    {"IKELTCMfc", faceOf<IKELTCMfc>, 4, "v", 1, 0},
    {"IKELTCPrintW32", faceOf<IKELTCPrintW32>, 3, "vvv", S_OK, 0},
    {"IKELTCWinManExtCtrl", faceOf<IKELTCWinManExtCtrl>, 3, "vv", S_OK, 0},
    {"IKELTCInformSizing", faceOf<IKELTCInformSizing>, 3, "v", S_OK, 0},
    {"IKELTCInformSizing", faceOf<IKELTCInformSizing>, 4, "vvvv", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 3, "v", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 4, "vv", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 5, "vv", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 6, "vvvv", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 7, "vvv", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 8, "vvv", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 9, "vvo", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 10, "vvo", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 11, "vvo", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 12, "vvvo", S_OK, 0},
    {"IKELTCEvents7", faceOf<IKELTCEvents7>, 13, "vvv", S_OK, 0},
    {"IKELTCWinMan2", faceOf<IKELTCWinMan2>, 4, "v", S_OK, 0},
    {"IKELTCAttribBlock2", faceOf<IKELTCAttribBlock2>, 3, "ovv", S_OK, 0},
    {"IKELTCAttribBlock2", faceOf<IKELTCAttribBlock2>, 4, "vv", S_OK, 0},
    {"IKELTCAttribBlock2", faceOf<IKELTCAttribBlock2>, 5, "vovvv", S_OK, 0},
    {"IKELTCAttribBlock2", faceOf<IKELTCAttribBlock2>, 6, "vvvv", S_OK, 0},
    {"IKELTCFrameMenu2", faceOf<IKELTCFrameMenu2>, 3, "vovvv", S_OK, 0},
    {"IKELTCFrameMenu2", faceOf<IKELTCFrameMenu2>, 4, "vv", S_OK, 0},
    {"IKELTCFrameMenu2", faceOf<IKELTCFrameMenu2>, 5, "", S_OK, 0},
    {"IKELTCFrameMenu2", faceOf<IKELTCFrameMenu2>, 6, "vvv", S_OK, 0},
    {"IKELTCFrameMenu2", faceOf<IKELTCFrameMenu2>, 7, "ooooooo", S_OK, 0},
    {"IKELTCFrameMenu2", faceOf<IKELTCFrameMenu2>, 8, "v", S_OK, 0},
    {"IKELTCFrameMenu2", faceOf<IKELTCFrameMenu2>, 9, "o", S_OK, 0},
    {"IKELTCFrameMenu2", faceOf<IKELTCFrameMenu2>, 10, "v", S_OK, 0},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 3, "vv", E_NOTIMPL, 0},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 4, "vv", E_NOTIMPL, 0},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 5, "vvv", E_NOTIMPL, 0},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 6, "vvvo", E_NOTIMPL, -1},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 7, "vvo", E_NOTIMPL, -1},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 8, "vvo", E_NOTIMPL, -1},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 9, "vvv", E_NOTIMPL, 0},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 10, "vvv", E_NOTIMPL, 0},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 11, "vvvv", E_NOTIMPL, 0},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 12, "vvvvo", E_NOTIMPL, -1},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 13, "vvvo", E_NOTIMPL, -1},
    {"IKELPropertyAccess", faceOf<IKELPropertyAccess>, 14, "vvvo", E_NOTIMPL, -1},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 3, "vvvvo", S_OK, 0},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 4, "o", S_OK, 0},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 5, "v", S_OK, 0},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 6, "v", S_OK, 0},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 7, "voo", S_OK, 0},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 8, "", S_OK, 0},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 9, "o", S_OK, 0},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 10, "o", S_OK, 0},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 11, "vo", S_OK, 0},
    {"IKELTCMask5", faceOf<IKELTCMask5>, 12, "v", S_OK, 0},
    {"IKELCellPaintCallout", faceOf<IKELCellPaintCallout>, 3, "vvvvvvvvvv", E_NOTIMPL, 0},
    {"IKELMediaEvents", faceOf<IKELMediaEvents>, 3, "v", E_NOTIMPL, 0},
    {"IKELParentForcingDraw", faceOf<IKELParentForcingDraw>, 3, "v", E_NOTIMPL, 0},
};

// Calls the slot twice, first with real out pointers and then with null ones; the result must be
// the same both times.
void expectDefault(void* face, const HostSlot& row)
{
    // The number of 'o' letters tells how many elements must change. For "voo" it is 2: outs[0]
    // and outs[1] must hold outValue and the other six must keep the fill value.
    const size_t outCount = static_cast<size_t>(std::count(row.shape, row.shape + strlen(row.shape), 'o'));
    // One more than the seven outs of the longest shape, so at least one element always remains to
    // reveal a write too far.
    LONG outs[8];
    std::fill(std::begin(outs), std::end(outs), kUntouched);
    EXPECT_EQ(callShape(face, row, outs), row.result);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(outs[i], i < outCount ? row.outValue : kUntouched) << "out " << i + 1;
    // Null out pointers are skipped.
    EXPECT_EQ(callShape(face, row, nullptr), row.result);
}

class HostSlotTest : public testing::TestWithParam<HostSlot> {};

TEST_P(HostSlotTest, DefaultAnswerOfAPlainObjectAndOfTheRenderer)
{
    const HostSlot& row = GetParam();
    // Lives on the stack and must therefore not be counted up and released, as the release to zero
    // would delete it.
    TestCtrl plain;
    {
        SCOPED_TRACE("plain host-control object");
        expectDefault(row.faceOf(&plain), row);
    }
    auto* renderer = new CRendererOgl();
    // The renderer starts without a reference; this one keeps it alive during the calls, and the
    // Release at the end gives it back.
    renderer->AddRef();
    {
        SCOPED_TRACE("renderer");
        expectDefault(row.faceOf(renderer), row);
    }
    static_cast<CUserCtrlObject*>(renderer)->Release();
}

INSTANTIATE_TEST_SUITE_P(Defaults, HostSlotTest, testing::ValuesIn(kHostSlots),
                         [](const testing::TestParamInfo<HostSlot>& info) {
                             // Names such as "IKELTCMask5_slot7" must be unique within the suite,
                             // so a face and slot pair may appear only once in the table.
                             return std::string(info.param.face) + "_slot" + std::to_string(info.param.slot);
                         });

TEST(HostControlFaceTest, LoadedRendererAnswersTheTermControlSlotsThroughItsHostControlFace)
{
    ModuleHost host;
    ASSERT_TRUE(host.loaded());
    IUnknown* object = host.createRenderer();
    ASSERT_NE(object, nullptr);
    auto* face = queryFace<IUnknown>(object, IID_IKELTermControl);
    // The host control face is also the pointer that createRenderer handed out, so the renderer's
    // identity and this face are the same address.
    ASSERT_EQ(face, object);
    for (const HostSlot& row : kHostSlots) {
        // `face` is the table of IKELTermControl7 alone; rows of other interfaces would call
        // unrelated functions through it.
        if (strcmp(row.face, "IKELTermControl7") != 0)
            continue;
        SCOPED_TRACE(testing::PrintToString(row));
        expectDefault(face, row);
    }
    // Slot 4 with a null site: nothing to keep.
    EXPECT_EQ(callSlot<HRESULT>(face, 4, LONG{1}, static_cast<IUnknown*>(nullptr)), S_OK);
    face->Release();
    // A count of 0 shows that none of the slot calls left a reference behind.
    EXPECT_EQ(object->Release(), 0u);
}

TEST(UserCtrlObjectTest, FacesShareOneCountAndTheLastReleaseDeletes)
{
    std::vector<std::string> events;
    auto* object = new TestCtrl(&events);
    // Slot 1 is AddRef and slot 2 is Release. The count goes 0, 1, 2, 1, 0 through four different
    // faces, which works only if they share it.
    EXPECT_EQ(callSlot<ULONG>(faceOf<IKELTCMask5>(object), 1), 1u);
    EXPECT_EQ(callSlot<ULONG>(faceOf<IKELMediaEvents>(object), 1), 2u);
    EXPECT_EQ(callSlot<ULONG>(faceOf<IKELTCEvents7>(object), 2), 1u);
    EXPECT_TRUE(events.empty());
    // This release deletes the object, so only the event list may be used afterwards.
    EXPECT_EQ(callSlot<ULONG>(faceOf<IKELParentForcingDraw>(object), 2), 0u);
    EXPECT_EQ(events, std::vector<std::string>{"destroyed"});
}

// A host site whose two interfaces are objects of their own, so that the site's own count
// shows only the reference handed over with the call.
struct FakeSite {
    explicit FakeSite(std::vector<std::string>* log = nullptr) : site("site", log), a("siteA", log), b("siteB", log)
    {
        // The site answers with separate objects, so a reference kept on either interface shows in
        // `a` or `b` and not in the site's count.
        site.answer(IID_IKELHostSiteA, &a);
        site.answer(IID_IKELHostSiteB, &b);
        site.refs = 1; // the host's own reference
    }
    // Hands the site over as the host does: with a reference for the callee.
    void give(void* termControl)
    {
        // The count goes from 1 to 2 here, and the callee is expected to bring it back to 1 before
        // the call returns.
        site.AddRef();
        EXPECT_EQ(callSlot<HRESULT>(termControl, 4, LONG{3}, static_cast<IUnknown*>(&site)), S_OK);
    }
    FakeUnknown site, a, b;
};

TEST(UserCtrlObjectTest, SiteGivesUpTheHandedOverReferenceAndItsInterfacesAreKept)
{
    auto* object = new TestCtrl();
    object->AddRef();
    FakeSite site;
    site.give(faceOf<IKELTermControl7>(object));
    EXPECT_EQ(site.site.refs, 1);
    // One query for each of the two site interfaces; the object keeps those and not the site
    // itself.
    EXPECT_EQ(site.site.queries, 2);
    EXPECT_EQ(site.a.refs, 1);
    EXPECT_EQ(site.b.refs, 1);

    // This site answers neither interface, so nothing takes the place of the kept ones, and they
    // must still be released.
    FakeUnknown bare("bare");
    bare.refs = 1;
    bare.AddRef();
    EXPECT_EQ(callSlot<HRESULT>(faceOf<IKELTermControl7>(object), 4, LONG{3}, static_cast<IUnknown*>(&bare)), S_OK);
    EXPECT_EQ(bare.refs, 1);
    // A new site replaces the interfaces kept from the old one.
    EXPECT_EQ(site.a.refs, 0);
    EXPECT_EQ(site.b.refs, 0);

    FakeSite third;
    third.give(faceOf<IKELTermControl7>(object));
    // The last release deletes the object, which must give back both interfaces of the current
    // site.
    object->Release();
    EXPECT_EQ(third.site.refs, 1);
    EXPECT_EQ(third.a.refs, 0);
    EXPECT_EQ(third.b.refs, 0);
}

TEST(UserCtrlObjectTest, HostObjectIsKeptWithoutAReferenceAndReleasedLastOfAllInOrder)
{
    std::vector<std::string> log;
    auto* object = new TestCtrl();
    object->AddRef();
    FakeSite site(&log);
    site.give(faceOf<IKELTermControl7>(object));

    FakeUnknown first("first", &log), hostObject("hostObjectC", &log);
    // Here the count of 1 is the reference handed over with the call, not one the host retains.
    // The object takes it over without adding its own, so the count stays 1.
    first.refs = 1;
    hostObject.refs = 1;
    void* extCtrl = faceOf<IKELTCWinManExtCtrl>(object);
    EXPECT_EQ(callSlot<HRESULT>(extCtrl, 4, static_cast<IUnknown*>(&first)), S_OK);
    EXPECT_EQ(first.refs, 1);
    // The same object again hands over another reference; the object keeps one.
    first.refs = 2;
    EXPECT_EQ(callSlot<HRESULT>(extCtrl, 4, static_cast<IUnknown*>(&first)), S_OK);
    EXPECT_EQ(first.refs, 1);
    // A second object replaces the first, whose reference is given back.
    EXPECT_EQ(callSlot<HRESULT>(extCtrl, 4, static_cast<IUnknown*>(&hostObject)), S_OK);
    // `first` drops to 0 as it is replaced, while the reference handed over for `hostObject` is
    // kept.
    EXPECT_EQ(first.refs, 0);
    EXPECT_EQ(hostObject.refs, 1);

    // Entries from the replacement above are discarded, so that the log holds only what the
    // object's destruction releases.
    log.clear();
    object->Release();
    EXPECT_EQ(log, (std::vector<std::string>{"hostObjectC", "siteB", "siteA"}));
    EXPECT_EQ(hostObject.refs, 0);
}

TEST(UserCtrlObjectTest, WinManTakesOverAndDropsTheReferenceItIsGiven)
{
    TestCtrl object;
    FakeUnknown given;
    given.refs = 1;
    void* winMan = faceOf<IKELTCWinMan2>(&object);
    // The reference passed in is given back within the call, so nothing is kept; a null pointer is
    // accepted as well.
    EXPECT_EQ(callSlot<HRESULT>(winMan, 3, static_cast<IUnknown*>(&given)), S_OK);
    EXPECT_EQ(given.refs, 0);
    EXPECT_EQ(callSlot<HRESULT>(winMan, 3, static_cast<IUnknown*>(nullptr)), S_OK);
}

TEST(CmdTargetTest, BaseAnswersNoInterfaceAndIgnoresAReleaseAtZero)
{
    auto* target = new CKELCmdTarget();
    // Starts as a non-null value so that the null after the refused query proves that the target
    // wrote it.
    void* out = &out;
    EXPECT_EQ(target->QueryInterface(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(target->QueryInterface(IID_IKELTermControl, &out), E_NOINTERFACE);
    // Releasing at zero neither makes the count negative nor deletes the object, which is why the
    // test deletes it itself.
    EXPECT_EQ(target->Release(), 0u);
    EXPECT_EQ(target->ownRefCount(), 0);
    delete target;
}

TEST(CmdTargetTest, StandAloneObjectCountsItselfAndRunsTheFinalReleaseBeforeDeletion)
{
    std::vector<std::string> events;
    auto* target = new TestTarget(&events);
    // The query adds the first reference, from 0 to 1, and returns the same address as the
    // object's host control face.
    auto* face = queryFace<IUnknown>(static_cast<IKELTermControl7*>(target), IID_IUnknown);
    ASSERT_EQ(face, static_cast<IKELTermControl7*>(target));
    EXPECT_EQ(target->ownRefCount(), 1);
    EXPECT_EQ(callSlot<ULONG>(static_cast<IDispatch*>(target), 1), 2u);
    EXPECT_EQ(callSlot<ULONG>(static_cast<IKELAggregate*>(target), 2), 1u);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(callSlot<ULONG>(faceOf<IKELTCMask5>(target), 2), 0u);
    // onFinalRelease runs while the object is still whole, before its destructor.
    EXPECT_EQ(events, (std::vector<std::string>{"finalRelease", "destroyed"}));
}

TEST(CmdTargetTest, DispatchImplementsNothingAndLeavesItsArgumentsAlone)
{
    std::vector<std::string> events;
    TestTarget target(&events);
    void* dispatch = static_cast<IDispatch*>(&target);
    UINT count = 77;
    EXPECT_EQ(callSlot<HRESULT>(dispatch, 3, &count), E_NOTIMPL);
    EXPECT_EQ(count, 77u);
    // Only a recognizable non-null value; it is compared and never used as a type information
    // object.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&count);
    EXPECT_EQ(callSlot<HRESULT>(dispatch, 4, UINT{0}, LCID{0}, &info), E_NOTIMPL);
    EXPECT_EQ(info, reinterpret_cast<ITypeInfo*>(&count));
    DISPID id = 55;
    WCHAR* names[1] = {nullptr};
    // The argument types are spelled out so that the IID is passed by reference, as the slot
    // expects; deduction would pass a copy by value. The extra parentheses keep the commas of the
    // type list from splitting the macro's arguments.
    EXPECT_EQ(
        (callSlot<HRESULT, const IID&, WCHAR**, UINT, LCID, DISPID*>(dispatch, 5, IID_IUnknown, names, 1, 0, &id)),
        E_NOTIMPL);
    EXPECT_EQ(id, 55);
    UINT argError = 66;
    EXPECT_EQ((callSlot<HRESULT, DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*>(
                  dispatch, 6, 1, IID_IUnknown, 0, 0, nullptr, nullptr, nullptr, &argError)),
              E_NOTIMPL);
    EXPECT_EQ(argError, 66u);
}

// Slot 3 of the aggregate face joins the target to `outer`, passes an object for it to hold, and
// returns the inner unknown, which the callers use to control the target's life.
IUnknown* aggregate(TestTarget* target, FakeUnknown* outer, FakeUnknown* held)
{
    IUnknown* inner = nullptr;
    EXPECT_EQ(callSlot<HRESULT>(static_cast<IKELAggregate*>(target), 3, static_cast<IUnknown*>(outer), &inner,
                                static_cast<IUnknown*>(held)),
              S_OK);
    return inner;
}

TEST(CmdTargetTest, AggregatedObjectCountsAndQueriesThroughTheOuterAndLivesByItsInnerUnknown)
{
    std::vector<std::string> events;
    auto* target = new TestTarget(&events);
    FakeUnknown outer, held;
    IUnknown* inner = aggregate(target, &outer, &held);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(held.refs, 1);
    // The inner unknown comes back uncounted: the target's own count is still 0 until the
    // aggregator adds a reference or queries.
    EXPECT_EQ(target->ownRefCount(), 0);

    // AddRef and Release on each face move the outer's count by one. The target itself knows
    // IID_IKELTermControl, so the E_NOINTERFACE here can only be the outer's answer and shows that
    // the query was passed on.
    for (void* face : {faceOf<IKELTermControl7>(target), faceOf<IKELTCMask5>(target),
                       static_cast<void*>(static_cast<IDispatch*>(target)),
                       static_cast<void*>(static_cast<IKELAggregate*>(target))}) {
        const int refs = outer.refs;
        callSlot<ULONG>(face, 1);
        EXPECT_EQ(outer.refs, refs + 1);
        void* out = nullptr;
        EXPECT_EQ((callSlot<HRESULT, const IID&, void**>(face, 0, IID_IKELTermControl, &out)), E_NOINTERFACE);
        callSlot<ULONG>(face, 2);
        EXPECT_EQ(outer.refs, refs);
    }
    // One query from each of the four faces.
    EXPECT_EQ(outer.queries, 4);
    EXPECT_EQ(target->ownRefCount(), 0);

    // The inner unknown is its own IUnknown and counts in the object's own count.
    void* out = nullptr;
    EXPECT_EQ(inner->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, inner);
    EXPECT_EQ(target->ownRefCount(), 1);
    EXPECT_EQ(inner->AddRef(), 2u);
    // Other interfaces come from the object's lookup; their reference goes to the outer.
    EXPECT_EQ(inner->QueryInterface(IID_IKELTermControl, &out), S_OK);
    EXPECT_EQ(out, faceOf<IKELTermControl7>(target));
    EXPECT_EQ(outer.refs, 1);
    EXPECT_EQ(target->ownRefCount(), 2);
    // `out` is one of the target's ordinary faces, so this release lowers the outer's count and
    // leaves the own count at 2.
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(outer.refs, 0);

    EXPECT_EQ(inner->Release(), 1u);
    EXPECT_TRUE(events.empty());
    // The own count reaching 0 ends the target's life, even though it is aggregated, and with it
    // the reference to `held`.
    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"finalRelease", "destroyed"}));
    EXPECT_EQ(held.refs, 0);
}

TEST(CmdTargetTest, AggregateKeepsOneReferenceToTheHeldObject)
{
    std::vector<std::string> events;
    auto* target = new TestTarget(&events);
    FakeUnknown outer, held, other;
    IUnknown* first = aggregate(target, &outer, &held);
    IUnknown* inner = aggregate(target, &outer, &held);
    EXPECT_EQ(held.refs, 1);
    // The aggregator may still hold the inner unknown it got first: it stays the one.
    EXPECT_EQ(first, inner);
    // Null for the held object leaves the one already kept in place, whereas a different object
    // below replaces it and releases the old one.
    aggregate(target, &outer, nullptr);
    EXPECT_EQ(held.refs, 1);
    inner = aggregate(target, &outer, &other);
    EXPECT_EQ(held.refs, 0);
    EXPECT_EQ(other.refs, 1);

    // The own count is still 0 after four calls to aggregate, so one AddRef and Release pair takes
    // it to 1 and back and destroys the target.
    inner->AddRef();
    inner->Release();
    EXPECT_EQ(events, (std::vector<std::string>{"finalRelease", "destroyed"}));
    EXPECT_EQ(other.refs, 0);
    // The target never counted a reference on its outer object, so nothing is left over there.
    EXPECT_EQ(outer.refs, 0);
}

} // namespace
