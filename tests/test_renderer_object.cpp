// The renderer object as a host sees it: faces and identity, reference counting with the
// process-wide GDI+ lifetime, and the slots the renderer answers itself, called by slot number.
//
// The program links the module's core (tests/support/ModuleHost.h): most cases take a renderer
// as the module's factory makes it; those that must see what a slot forwards, or set a flag that
// only a frame sets, use a small observing subclass of the renderer.
#include "CRendererOgl.h"
#include "FakeUnknown.h"
#include "IKelGraphicsPath.h"
#include "IRenderer3D.h"
#include "KelHostControl.h"
#include "ModuleHost.h"
#include "kelwin/diag.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Slots of IRenderer3 used by name below.
enum : size_t {
    // These are positions in the interface's function table, counted from 0 with the three
    // IUnknown functions first. Moving or inserting a function in IRenderer3 shifts them, and a
    // call through a wrong slot would run another function with these arguments.
    kDestroy = 10,
    kSetColorPacked = 18,
    kMoveToInt = 31,
    kLineToInt = 33,
    kIsFontCached = 57,
    kGetCachedFontPoint = 58,
    kGetCachedFont = 59,
    kSetTargetMode = 67,
    kGetTargetMode = 68,
    kSetProperty = 74,
    kSetTargetRect = 75,
    kGetTargetRect = 76,
    kGetProperty = 77,
    kSetLogMask = 78,
    kSetRendererId = 79,
    kGetRendererId = 80,
    kSetReservedPair = 82,
    kSetPrintScale = 83,
    kSetRecordGraphicsPath = 94,
    kGetGraphicsPath = 95,
    kGetGraphicsPathObject = 96,
    kCacheFontWithNewId = 108,
    kAllocateId = 109,
    kSupportsOffscreen = 110,
    kOnPropertyChanged = 111,
    kOnFontNameChanged = 112,
};

// Records what the forwarding slots pass on; each forwarded-to slot answers its own number.
class ObservedRenderer : public CRendererOgl {
public:
    // Arguments are kept as double so that bytes, ints, floats and bools fit in one list. Every
    // 32-bit int and float converts exactly, so == compares without loss.
    struct Call {
        std::string name;
        std::vector<double> args;
        bool operator==(const Call& o) const { return name == o.name && args == o.args; }
    };
    // `events` is borrowed and must outlive the renderer, because the destructor writes to it.
    // With null, nothing is recorded on destruction.
    explicit ObservedRenderer(std::vector<std::string>* events = nullptr) : m_events(events) {}
    // Runs before the destructors of the base classes and notes whether GDI+ is still up at that
    // moment, which is how the tests see the order of the shutdown.
    ~ObservedRenderer() override
    {
        if (m_events != nullptr)
            m_events->push_back("destroyed with GDI+ starts " + std::to_string(KelGetLiveCounts().gdiplusStarts));
    }

    // The overrides up to cachePointFont do not call the base class; they return their own slot
    // number. A test that calls slot 18 and gets 19 back therefore knows that the call went
    // through here.
    int STDMETHODCALLTYPE setColor(BYTE r, BYTE g, BYTE b, BYTE a) override { return note("setColor", 19, r, g, b, a); }
    int STDMETHODCALLTYPE setPen(BYTE r, BYTE g, BYTE b, BYTE a, BYTE width, int type) override
    {
        return note("setPen", 22, r, g, b, a, width, type);
    }
    int STDMETHODCALLTYPE setFillColor(BYTE r, BYTE g, BYTE b, BYTE a) override
    {
        return note("setFillColor", 24, r, g, b, a);
    }
    int STDMETHODCALLTYPE setClearColor(BYTE r, BYTE g, BYTE b, BYTE a) override
    {
        return note("setClearColor", 26, r, g, b, a);
    }
    int STDMETHODCALLTYPE setTextColor(BYTE r, BYTE g, BYTE b, BYTE a) override
    {
        return note("setTextColor", 28, r, g, b, a);
    }
    int STDMETHODCALLTYPE setBackColor(BYTE r, BYTE g, BYTE b, BYTE a) override
    {
        return note("setBackColor", 30, r, g, b, a);
    }
    int STDMETHODCALLTYPE moveTo(float x, float y, int mode) override
    {
        return note("moveTo", 32, x, y, mode);
    }
    int STDMETHODCALLTYPE lineTo(float x, float y, bool last) override
    {
        return note("lineTo", 34, x, y, last);
    }
    int STDMETHODCALLTYPE cacheFont(int id, LOGFONTA* desc) override
    {
        // Tests use this pointer only for its address: when the caller passes a temporary copy, it
        // dangles once the call has returned. That is why the height is saved separately, before
        // it is overwritten below.
        lastDesc = desc;
        if (desc != nullptr)
            lastDescHeight = desc->lfHeight;
        // cacheFont may adjust the description it is given; the host's must stay as it was.
        if (desc != nullptr)
            desc->lfHeight = -1;
        return note("cacheFont", 53, id);
    }
    int STDMETHODCALLTYPE cachePointFont(int id, const LOGFONTA* desc) override
    {
        // The description is const here, so the caller may hand over the host's own pointer
        // without a copy.
        lastDesc = desc;
        return note("cachePointFont", 54, id);
    }
    void onPropertyChanged(int key, int value) override
    {
        // Recorded first, then passed on, so that the real effect on line smoothing can be tested
        // as well. onFontNameChanged below only records.
        note("onPropertyChanged", 0, key, value);
        CRendererOgl::onPropertyChanged(key, value);
    }
    void onFontNameChanged(unsigned index) override { note("onFontNameChanged", 0, index); }

    // Puts an entry straight into the cache, since the cacheFont override above stores none. The
    // entry is allocated here and handed to the map; the tests use each id once.
    void addCachedFont(int id, const LOGFONTA& desc, bool isPointFont)
    {
        m_fontCache[id] = new KelFontEntry{desc, isPointFont};
    }
    // Sets both flags directly, so the error code can be tested without drawing a frame.
    void setErrorFlags(bool vramExceeded, bool slowFrame)
    {
        m_vramExceeded = vramExceeded;
        m_slowFrame = slowFrame;
    }

    bool lineSmoothing() const { return m_lineSmoothing; }
    bool recordsGraphicsPath() const { return m_recordGraphicsPath; }
    float printScaleX() const { return m_printScaleX; }
    float printScaleY() const { return m_printScaleY; }
    // Points into the renderer, so it is valid only while the renderer lives.
    const float* reservedPair() const { return m_reservedPair; }
    bool offscreenSupportKnown() const { return m_offscreenSupportKnown; }
    // Changes the stored answer but not the flag that says it is known, so it has an effect only
    // after a first query.
    void setCachedOffscreenAnswer(bool supported) { m_offscreenSupported = supported; }

    // With several base classes, each interface has its own address inside the object. The cast to
    // the interface must come before the conversion to void*, or callSlot would read the function
    // table of a different face.
    void* rendererFace() { return static_cast<IRenderer3*>(this); }
    void* fontNameFace() { return static_cast<IRenderFontName*>(this); }
    void* errorCodeFace() { return static_cast<IHardwareRendererErrorCodes*>(this); }

    std::vector<Call> calls;
    const LOGFONTA* lastDesc = nullptr;
    LONG lastDescHeight = 0;

private:
    template <typename... T>
    int note(const char* name, int result, T... args)
    {
        // Expands to one double for each argument, in the order given, so note("lineTo", 34,
        // -5.0f, 6.0f, true) records {-5, 6, 1} and returns 34.
        calls.push_back({name, {static_cast<double>(args)...}});
        return result;
    }
    std::vector<std::string>* m_events;
};

// Lets a failed comparison print calls in readable form, such as moveTo(3, -4, 7).
std::ostream& operator<<(std::ostream& os, const ObservedRenderer::Call& c)
{
    os << c.name << "(";
    for (size_t i = 0; i < c.args.size(); ++i)
        os << (i ? ", " : "") << c.args[i];
    return os << ")";
}

// An observed renderer with the reference a factory would give it.
ObservedRenderer* newObservedRenderer(std::vector<std::string>* events = nullptr)
{
    // The first reference also starts GDI+, so the object is usable only after AddRef. The caller
    // owns that reference and gives it back with release().
    auto* renderer = new ObservedRenderer(events);
    renderer->AddRef();
    return renderer;
}

// Gives back the reference of newObservedRenderer(). If no other is held, the renderer is
// destroyed here and the pointer must not be used again.
void release(ObservedRenderer* renderer) { static_cast<CUserCtrlObject*>(renderer)->Release(); }

// A renderer as the module's factory makes it, with its renderer face.
class LoadedRendererTest : public testing::Test {
protected:
    // Leaves two references behind: the factory's in `object` and the one of the renderer face in
    // `renderer`. Tests of the shared count start from these two.
    void SetUp() override
    {
        ASSERT_TRUE(host.loaded());
        object = host.createRenderer();
        ASSERT_NE(object, nullptr);
        renderer = queryFace<IUnknown>(object, IID_IRenderer3);
        ASSERT_NE(renderer, nullptr);
    }
    // Runs even when SetUp stopped halfway, hence the null checks. The face goes first, so the
    // final Release must answer 0; a test that forgets to release a face it asked for fails here,
    // as does one that leaves GDI+ running.
    void TearDown() override
    {
        if (renderer != nullptr)
            renderer->Release();
        if (object != nullptr) {
            EXPECT_EQ(object->Release(), 0u);
        }
        EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);
    }

    ModuleHost host;
    IUnknown* object = nullptr;
    // A test that gives this reference back itself must set the pointer to null, or TearDown
    // releases it twice.
    IUnknown* renderer = nullptr;
};

// ---- Identity and lifetime ----

enum FaceKind { kHostControl, kRenderer, k3D, kErrorCodes, kFeatures };

// `iid` points to the global id, and `face` is the index under which the test keeps the address of
// that face.
struct FaceId {
    const char* name;
    const IID* iid;
    FaceKind face;
};

// Nine ids lead to five faces: the older versions of an interface answer with the same pointer as
// the newest.
constexpr FaceId kFaceIds[] = {
    {"IUnknown", &IID_IUnknown, kHostControl},
    {"IKELTermControl", &IID_IKELTermControl, kHostControl},
    {"IRenderer", &IID_IRenderer, kRenderer},
    {"IRenderer2", &IID_IRenderer2, kRenderer},
    {"IRenderer3", &IID_IRenderer3, kRenderer},
    {"IRenderer3D", &IID_IRenderer3D, k3D},
    {"IRenderer3D2", &IID_IRenderer3D2, k3D},
    {"IHardwareRendererErrorCodes", &IID_IHardwareRendererErrorCodes, kErrorCodes},
    {"IRenderFeatures", &IID_IRenderFeatures, kFeatures},
};

TEST_F(LoadedRendererTest, EveryFaceAnswersTheSameFaceForEveryInterfaceId)
{
    // The addresses are kept after their references are released. That is allowed because the
    // fixture's own references keep the object alive.
    void* faces[5] = {};
    for (const FaceId& id : kFaceIds) {
        auto* face = queryFace<IUnknown>(object, *id.iid);
        ASSERT_NE(face, nullptr) << id.name;
        if (faces[id.face] == nullptr)
            faces[id.face] = face;
        EXPECT_EQ(face, faces[id.face]) << id.name;
        face->Release();
    }
    // What the factory returned is the host-control face, the same pointer that IUnknown answers.
    // COM requires this one pointer as the identity of the object.
    EXPECT_EQ(faces[kHostControl], object);
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_NE(faces[a], faces[b]);

    // Asks every face for every id, 5 x 9 = 45 queries: where the question is put must not change
    // the answer.
    for (void* from : faces) {
        for (const FaceId& id : kFaceIds) {
            void* out = nullptr;
            // The extra parentheses keep the commas in the template arguments from splitting the
            // macro's arguments.
            ASSERT_EQ((callSlot<HRESULT, const IID&, void**>(from, 0, *id.iid, &out)), S_OK) << id.name;
            EXPECT_EQ(out, faces[id.face]) << id.name;
            static_cast<IUnknown*>(out)->Release();
        }
    }
}

TEST_F(LoadedRendererTest, UnknownInterfaceIdsAreRefusedWithANullResult)
{
    const IID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    for (const IID* iid : {&IID_IKelGraphicsPath, &IID_IKelGraphicsPath2, &IID_IIdAllocator, &IID_IKELHostSiteA,
                           &IID_IKELHostSiteB, &unknown}) {
        // Starts as a non-null pointer, so the null afterwards proves that the refused query wrote
        // it. A caller that ignores the result then holds no stale pointer.
        void* out = this;
        EXPECT_EQ(renderer->QueryInterface(*iid, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
}

// None of the listed ids gives out this face, so the test takes it by a cast. Its own
// QueryInterface and Release must still act on the whole object.
TEST(RendererFontNameFaceTest, NoInterfaceIdReachesTheFontNameFaceThoughItSharesTheIdentity)
{
    ObservedRenderer* renderer = newObservedRenderer();
    void* fontNames = renderer->fontNameFace();
    for (const FaceId& id : kFaceIds) {
        auto* face = queryFace<IUnknown>(static_cast<IRenderer3*>(renderer), *id.iid);
        ASSERT_NE(face, nullptr);
        EXPECT_NE(static_cast<void*>(face), fontNames) << id.name;
        face->Release();
    }
    void* identity = nullptr;
    ASSERT_EQ((callSlot<HRESULT, const IID&, void**>(fontNames, 0, IID_IUnknown, &identity)), S_OK);
    // IUnknown asked through the font name face is the host-control face, as from every other
    // face.
    EXPECT_EQ(identity, static_cast<IKELTermControl7*>(renderer));
    // The query above raised the count from 1 to 2, and Release through this face brings it back
    // to 1. That leaves the reference which release() drops.
    EXPECT_EQ(callSlot<ULONG>(fontNames, 2), 1u);
    release(renderer);
}

TEST_F(LoadedRendererTest, AllFacesShareOneCount)
{
    auto* threeD = queryFace<IUnknown>(object, IID_IRenderer3D2);
    auto* features = queryFace<IUnknown>(object, IID_IRenderFeatures);
    // The factory's reference, the renderer face and the two just asked for.
    EXPECT_EQ(callSlot<ULONG>(threeD, 1), 5u);
    EXPECT_EQ(callSlot<ULONG>(features, 2), 4u);
    EXPECT_EQ(callSlot<ULONG>(renderer, 2), 3u);
    // One of the two releases above undid the AddRef, the other gave up the fixture's reference.
    // Because the count is shared, it does not matter which face they went through. Without the
    // null, TearDown would release once more.
    renderer = nullptr;
    EXPECT_EQ(threeD->Release(), 2u);
    EXPECT_EQ(features->Release(), 1u);
    // One reference is left, the factory's, and it is enough to keep GDI+ running.
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 1);
}

// The count of starts is for the whole process: it goes to 1 with the first renderer and stays
// there for further ones. Any reference on any renderer holds GDI+, not only the number of
// objects.
TEST(RendererLifetimeTest, GdiplusRunsFromTheFirstReferenceToTheLastReleaseOfAnyRenderer)
{
    ModuleHost host;
    ASSERT_TRUE(host.loaded());
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);
    IUnknown* first = host.createRenderer();
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 1);
    IUnknown* second = host.createRenderer();
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 1);
    // Gives the second renderer two references, so its first Release answers 1 and must not stop
    // GDI+.
    auto* secondFace = queryFace<IUnknown>(second, IID_IRenderer3);

    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 1);
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 1);
    EXPECT_EQ(secondFace->Release(), 0u);
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);

    // A later renderer starts it again.
    IUnknown* third = host.createRenderer();
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 1);
    EXPECT_EQ(third->Release(), 0u);
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);
}

TEST(RendererLifetimeTest, TheObjectGoesBeforeGdiplusDoes)
{
    std::vector<std::string> events;
    ObservedRenderer* renderer = newObservedRenderer(&events);
    release(renderer);
    // The destructor still sees one start, and only after it does the count drop to 0. In the
    // other order, GDI+ objects held by the renderer would be freed after GDI+ had shut down.
    EXPECT_EQ(events, std::vector<std::string>{"destroyed with GDI+ starts 1"});
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);
}

TEST(RendererLifetimeTest, DestroyDeletesAtOnceAndTakesItsReferencesOutOfTheProcessCount)
{
    ModuleHost host;
    ASSERT_TRUE(host.loaded());
    IUnknown* other = host.createRenderer();
    IUnknown* doomed = host.createRenderer();
    auto* face = queryFace<IUnknown>(doomed, IID_IRenderer3);
    // The doomed renderer now has three references: the factory's, the queried face and this one.
    face->AddRef();
    // Deletes the object whatever the count, so `doomed` and `face` dangle from here on and must
    // not be released. Its three references leave the process count with it; if they stayed, the
    // Release of `other` below would not bring that count to 0 and GDI+ would keep running.
    callSlot<void>(face, kDestroy);
    // The other renderer still holds GDI+.
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 1);
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);

    // The process count is right again: a new renderer starts GDI+ and its release stops it.
    IUnknown* next = host.createRenderer();
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 1);
    EXPECT_EQ(next->Release(), 0u);
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);
}

TEST(RendererLifetimeTest, DestroyRunsTheDestructorWhateverTheCount)
{
    std::vector<std::string> events;
    ObservedRenderer* renderer = newObservedRenderer(&events);
    renderer->AddRef();
    renderer->AddRef();
    // The count stands at 3, yet one call destroys the renderer once and at once, again with GDI+
    // still up. There is no release() at the end, since the object is gone.
    callSlot<void>(renderer->rendererFace(), kDestroy);
    EXPECT_EQ(events, std::vector<std::string>{"destroyed with GDI+ starts 1"});
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);
}

// ---- Fixed answers and simple state ----

TEST_F(LoadedRendererTest, FixedAnswers)
{
    // Called on a renderer that has no window and has drawn no frame: these slots answer without
    // either.
    EXPECT_EQ(callSlot<int>(renderer, 3), 1);
    EXPECT_STREQ(callSlot<const char*>(renderer, 4), "OpenGL");
    EXPECT_EQ(callSlot<HWND>(renderer, 6), nullptr);
    EXPECT_EQ(callSlot<int>(renderer, 7), 0);
    EXPECT_FALSE(callSlot<bool>(renderer, 12));
    EXPECT_EQ(callSlot<int>(renderer, 16, 5, 6), 2);
    EXPECT_EQ(callSlot<int>(renderer, 17, -1, INT_MAX), 2);
    EXPECT_EQ(callSlot<int>(renderer, 48, 1, 2, 3, 4, 5), 0);
    // Returns nothing, so the call itself is the test.
    callSlot<void>(renderer, 66, 12345);
    EXPECT_EQ(callSlot<int>(renderer, 73, 8), 0);
    // Starts at the opposite of the expected answer, which shows that the slot writes it.
    bool answer = false;
    EXPECT_EQ(callSlot<HRESULT>(renderer, 107, 9, &answer), S_OK);
    EXPECT_TRUE(answer);
    // The -7 is a mark that no answer can be mistaken for: the zeros below must have been written
    // into all four.
    int viewport[4] = {-7, -7, -7, -7};
    callSlot<void>(renderer, 69, &viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    for (int v : viewport)
        EXPECT_EQ(v, 0);
}

// ---- Forwarding overloads ----

struct PackedColorCase {
    // `slot` takes the packed colour, and `result` is the number of the slot that must receive the
    // split one, always slot + 1.
    const char* name;
    size_t slot;
    ObservedRenderer::Call forwarded;
    int result;
};

// Used by GoogleTest to print the parameter of a failed case.
std::ostream& operator<<(std::ostream& os, const PackedColorCase& c) { return os << c.name; }

class PackedColorTest : public testing::TestWithParam<PackedColorCase> {};

TEST_P(PackedColorTest, SplitsRedGreenBlueWithOpaqueAlphaIgnoringTheHighByte)
{
    const PackedColorCase& c = GetParam();
    ObservedRenderer* renderer = newObservedRenderer();
    // A COLORREF holds red in its lowest byte: 0x00336699 splits into red 0x99, green 0x66 and
    // blue 0x33. The second value differs only in the high byte, which must not turn up as alpha;
    // alpha is 255 both times.
    for (COLORREF packed : {0x00336699u, 0xFF336699u}) {
        // Without this the record of the first colour would remain and the comparison with a
        // single call would fail.
        renderer->calls.clear();
        // Slot 21 also takes the pen's width and type. callSlot derives the function's signature
        // from the arguments, so the width must be a BYTE here and not an int.
        const int result = c.slot == 21 ? callSlot<int>(renderer->rendererFace(), c.slot, packed, BYTE{3}, -2)
                                        : callSlot<int>(renderer->rendererFace(), c.slot, packed);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(renderer->calls, std::vector<ObservedRenderer::Call>{c.forwarded}) << std::hex << packed;
    }
    release(renderer);
}

// The name of each case becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Slots, PackedColorTest,
    testing::Values(PackedColorCase{"setColor", 18, {"setColor", {0x99, 0x66, 0x33, 255}}, 19},
                    PackedColorCase{"setPen", 21, {"setPen", {0x99, 0x66, 0x33, 255, 3, -2}}, 22},
                    PackedColorCase{"setFillColor", 23, {"setFillColor", {0x99, 0x66, 0x33, 255}}, 24},
                    PackedColorCase{"setClearColor", 25, {"setClearColor", {0x99, 0x66, 0x33, 255}}, 26},
                    PackedColorCase{"setTextColor", 27, {"setTextColor", {0x99, 0x66, 0x33, 255}}, 28},
                    PackedColorCase{"setBackColor", 29, {"setBackColor", {0x99, 0x66, 0x33, 255}}, 30}),
    [](const testing::TestParamInfo<PackedColorCase>& info) { return info.param.name; });

TEST(ForwardingTest, IntegerMoveToAndLineToPassFloatsAndTheThirdArgumentOn)
{
    ObservedRenderer* renderer = newObservedRenderer();
    // The answers 32 and 34 are the numbers of the float slots, so the integer slots return what
    // those return. Negative coordinates keep their sign.
    EXPECT_EQ(callSlot<int>(renderer->rendererFace(), kMoveToInt, 3, -4, 7), 32);
    EXPECT_EQ(callSlot<int>(renderer->rendererFace(), kLineToInt, -5, 6, true), 34);
    EXPECT_EQ(callSlot<int>(renderer->rendererFace(), kLineToInt, 0, 0, false), 34);
    EXPECT_EQ(renderer->calls, (std::vector<ObservedRenderer::Call>{
                                   {"moveTo", {3, -4, 7}}, {"lineTo", {-5, 6, 1}}, {"lineTo", {0, 0, 0}}}));
    release(renderer);
}

// The same pairs on the module's own renderer, where no override answers. No frame is open here,
// so only the results are compared and no particular value is expected.
TEST_F(LoadedRendererTest, PackedOverloadsAnswerWhatTheirRgbaSlotAnswers)
{
    for (COLORREF packed : {0x00336699u, 0xFF336699u}) {
        // Each packed slot is followed directly by its four-byte slot, hence slot + 1.
        for (size_t slot : {18, 23, 25, 27, 29})
            EXPECT_EQ(callSlot<int>(renderer, slot, packed), callSlot<int>(renderer, slot + 1, BYTE{0x99}, BYTE{0x66},
                                                                             BYTE{0x33}, BYTE{255}))
                << slot;
        EXPECT_EQ(callSlot<int>(renderer, 21, packed, BYTE{1}, 0),
                  callSlot<int>(renderer, 22, BYTE{0x99}, BYTE{0x66}, BYTE{0x33}, BYTE{255}, BYTE{1}, 0));
    }
    EXPECT_EQ(callSlot<int>(renderer, kMoveToInt, 3, 4, 0), callSlot<int>(renderer, 32, 3.0f, 4.0f, 0));
    EXPECT_EQ(callSlot<int>(renderer, kLineToInt, 3, 4, true), callSlot<int>(renderer, 34, 3.0f, 4.0f, true));
}

// ---- Target and properties ----

TEST_F(LoadedRendererTest, FreshPropertiesAndIndexesOutsideTheBlock)
{
    // Properties are a block of six ints: 0 is the setting for line smoothing, 1 the target mode,
    // 2 to 5 the target rectangle.
    EXPECT_EQ(callSlot<int>(renderer, kGetProperty, 0), 1);
    EXPECT_EQ(callSlot<int>(renderer, kGetProperty, 1), KEL_TARGET_NONE);
    EXPECT_EQ(callSlot<int>(renderer, kGetTargetMode), KEL_TARGET_NONE);
    // 6 is the first index past the block and -1 the last before it. The extreme values catch a
    // range check that overflows or looks at one end only.
    for (int index : {-1, 6, 7, 1000, INT_MIN, INT_MAX})
        EXPECT_EQ(callSlot<int>(renderer, kGetProperty, index), 0) << index;
}

TEST_F(LoadedRendererTest, OnlyKeyZeroIsAcceptedBySetProperty)
{
    // Key 1 would be the target mode and 2 and 5 parts of the rectangle; these change only through
    // their own slots.
    for (int key : {1, 2, 5, 6, -1})
        callSlot<void>(renderer, kSetProperty, key, 2);
    EXPECT_EQ(callSlot<int>(renderer, kGetTargetMode), KEL_TARGET_NONE);
    // The 3 is the value of KEL_TARGET_NONE, still in place from the start, and the rectangle is
    // still all zero.
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(callSlot<int>(renderer, kGetProperty, index), index == 0 ? 1 : index == 1 ? 3 : 0) << index;
    callSlot<void>(renderer, kSetProperty, 0, 0);
    EXPECT_EQ(callSlot<int>(renderer, kGetProperty, 0), 0);
    // The value is stored as given, not reduced to 0 or 1.
    callSlot<void>(renderer, kSetProperty, 0, -9);
    EXPECT_EQ(callSlot<int>(renderer, kGetProperty, 0), -9);
}

TEST(PropertyTest, LineSmoothingFollowsPropertyZeroOnlyOnceItIsSet)
{
    ObservedRenderer* renderer = newObservedRenderer();
    void* face = renderer->rendererFace();
    // A fresh renderer reports 1 here while smoothing is off: the switch is moved by the
    // notification, and none has come yet.
    EXPECT_EQ(callSlot<int>(face, kGetProperty, 0), 1);
    EXPECT_FALSE(renderer->lineSmoothing());
    // A refused key must not even notify.
    callSlot<void>(face, kSetProperty, 1, 2);
    EXPECT_TRUE(renderer->calls.empty());
    // Anything but 0 turns smoothing on; the notification still carries the 7 itself.
    callSlot<void>(face, kSetProperty, 0, 7);
    EXPECT_TRUE(renderer->lineSmoothing());
    callSlot<void>(face, kSetProperty, 0, 0);
    EXPECT_FALSE(renderer->lineSmoothing());
    EXPECT_EQ(renderer->calls, (std::vector<ObservedRenderer::Call>{{"onPropertyChanged", {0, 7}},
                                                                    {"onPropertyChanged", {0, 0}}}));
    release(renderer);
}

TEST(PropertyTest, TheClassOwnFunctionsFollowTheInterfaceSlots)
{
    ObservedRenderer* renderer = newObservedRenderer();
    void* face = renderer->rendererFace();
    // Calling by slot number must land in the overrides of the class, so the call is recorded and
    // the base class then switches smoothing.
    callSlot<void>(face, kOnPropertyChanged, 0, 1);
    EXPECT_TRUE(renderer->lineSmoothing());
    // The notification alone stores nothing.
    EXPECT_EQ(callSlot<int>(face, kGetProperty, 0), 1);
    callSlot<void>(face, kOnFontNameChanged, 3u);
    EXPECT_EQ(renderer->calls, (std::vector<ObservedRenderer::Call>{{"onPropertyChanged", {0, 1}},
                                                                    {"onFontNameChanged", {3}}}));
    release(renderer);
}

TEST_F(LoadedRendererTest, TargetModeAndRectangleAreTheLastFiveProperties)
{
    callSlot<void>(renderer, kSetTargetMode, KEL_TARGET_WINDOW);
    EXPECT_EQ(callSlot<int>(renderer, kGetTargetMode), KEL_TARGET_WINDOW);
    EXPECT_EQ(callSlot<int>(renderer, kGetProperty, 1), KEL_TARGET_WINDOW);

    const RECT rect = {10, -20, 300, 400};
    callSlot<void>(renderer, kSetTargetRect, &rect);
    // Filled with ones, so that a getter which wrote nothing would be noticed.
    RECT out = {1, 1, 1, 1};
    callSlot<void>(renderer, kGetTargetRect, &out);
    // RECT is four LONGs without padding, so comparing the bytes compares the values.
    EXPECT_EQ(memcmp(&out, &rect, sizeof(RECT)), 0);
    EXPECT_EQ(callSlot<int>(renderer, kGetProperty, 2), 10);
    EXPECT_EQ(callSlot<int>(renderer, kGetProperty, 3), -20);
    EXPECT_EQ(callSlot<int>(renderer, kGetProperty, 4), 300);
    EXPECT_EQ(callSlot<int>(renderer, kGetProperty, 5), 400);
    // Setting the rectangle must not spill into the mode, its neighbour in the block.
    EXPECT_EQ(callSlot<int>(renderer, kGetTargetMode), KEL_TARGET_WINDOW);
}

TEST_F(LoadedRendererTest, RendererIdAndReservedValuesAreKeptUnchanged)
{
    // Negative ids are ordinary values here and come back unchanged.
    for (int id : {42, -1, INT_MIN}) {
        callSlot<void>(renderer, kSetRendererId, id);
        EXPECT_EQ(callSlot<int>(renderer, kGetRendererId), id);
    }
    // The starting values, -1 and false, have to be read before the loops below overwrite them.
    EXPECT_EQ(callSlot<int>(renderer, 89), -1);
    EXPECT_FALSE(callSlot<bool>(renderer, 91));
    for (int value : {123, -1, INT_MIN, INT_MAX}) {
        // Setters and getters alternate, so the getter of slot 84 is 85. The values include both
        // ends of int, which a narrower field would cut.
        for (size_t set : {84, 86, 88}) {
            callSlot<void>(renderer, set, value);
            EXPECT_EQ(callSlot<int>(renderer, set + 1), value) << set;
        }
    }
    callSlot<void>(renderer, 90, true);
    EXPECT_TRUE(callSlot<bool>(renderer, 91));
    callSlot<void>(renderer, 90, false);
    EXPECT_FALSE(callSlot<bool>(renderer, 91));
}

TEST(StoredValueTest, PrintScaleReservedPairAndPathRecordingAreStored)
{
    ObservedRenderer* renderer = newObservedRenderer();
    void* face = renderer->rendererFace();
    // The numbers used here have exact binary forms, so they can be compared with == after being
    // stored as float.
    callSlot<void>(face, kSetPrintScale, 2.5f, 0.25f);
    EXPECT_EQ(renderer->printScaleX(), 2.5f);
    EXPECT_EQ(renderer->printScaleY(), 0.25f);
    callSlot<void>(face, kSetReservedPair, -1.5f, 8.0f);
    EXPECT_EQ(renderer->reservedPair()[0], -1.5f);
    EXPECT_EQ(renderer->reservedPair()[1], 8.0f);
    EXPECT_FALSE(renderer->recordsGraphicsPath());
    callSlot<void>(face, kSetRecordGraphicsPath, true);
    EXPECT_TRUE(renderer->recordsGraphicsPath());
    callSlot<void>(face, kSetRecordGraphicsPath, false);
    EXPECT_FALSE(renderer->recordsGraphicsPath());
    // None of these setters may draw or notify; they only store.
    EXPECT_TRUE(renderer->calls.empty());
    release(renderer);
}

// ---- Graphics path ----

TEST_F(LoadedRendererTest, GraphicsPathIsHandedOutWithAReference)
{
    // A null result pointer is refused before anything is handed out, so no reference leaks and
    // the counts below start clean.
    EXPECT_EQ(callSlot<HRESULT>(renderer, kGetGraphicsPath, static_cast<IKelGraphicsPath2**>(nullptr)), E_POINTER);

    IKelGraphicsPath2* path = nullptr;
    ASSERT_EQ(callSlot<HRESULT>(renderer, kGetGraphicsPath, &path), S_OK);
    ASSERT_NE(path, nullptr);
    // The renderer's own reference and the one just handed out.
    EXPECT_EQ(path->AddRef(), 3u);
    EXPECT_EQ(path->Release(), 2u);
    void* asked = nullptr;
    ASSERT_EQ(path->QueryInterface(IID_IKelGraphicsPath2, &asked), S_OK);
    EXPECT_EQ(asked, static_cast<void*>(path));
    static_cast<IUnknown*>(asked)->Release();

    // This slot also adds a reference for the caller: 3 are held now, so the next AddRef answers
    // 4.
    auto* pathObject = callSlot<IUnknown*>(renderer, kGetGraphicsPathObject);
    ASSERT_NE(pathObject, nullptr);
    EXPECT_EQ(path->AddRef(), 4u);
    path->Release();
    // The primary (host-control) face: not what the path itself answers for IUnknown.
    void* identity = nullptr;
    ASSERT_EQ(path->QueryInterface(IID_IUnknown, &identity), S_OK);
    EXPECT_NE(identity, static_cast<void*>(pathObject));
    static_cast<IUnknown*>(identity)->Release();
    // The object has one identity, whichever of its faces is asked, though the pointer handed out
    // by this slot is not that identity.
    void* fromObject = nullptr;
    ASSERT_EQ(pathObject->QueryInterface(IID_IUnknown, &fromObject), S_OK);
    EXPECT_EQ(fromObject, identity);
    static_cast<IUnknown*>(fromObject)->Release();

    // Drops the reference of the object slot, then that of the path slot. What remains is the
    // renderer's own, so `path` still points to a living object and can be compared below.
    EXPECT_EQ(pathObject->Release(), 2u);
    EXPECT_EQ(path->Release(), 1u);
    // A second request hands out the same object.
    IKelGraphicsPath2* again = nullptr;
    ASSERT_EQ(callSlot<HRESULT>(renderer, kGetGraphicsPath, &again), S_OK);
    EXPECT_EQ(again, path);
    again->Release();
}

// ---- Font cache, identifiers ----

TEST_F(LoadedRendererTest, EmptyFontCacheZeroesTheDescriptionAndLeavesThePointFlagAlone)
{
    EXPECT_FALSE(callSlot<bool>(renderer, kIsFontCached, 5));
    LOGFONTA desc;
    // Fills the description with a pattern first, so the zeros afterwards show that a miss clears
    // all of it and leaves no old font for the caller.
    memset(&desc, 0xAB, sizeof(desc));
    EXPECT_FALSE(callSlot<bool>(renderer, kGetCachedFont, 5, &desc));
    const LOGFONTA zero{};
    EXPECT_EQ(memcmp(&desc, &zero, sizeof(LOGFONTA)), 0);

    memset(&desc, 0xAB, sizeof(desc));
    // The byte 0x5A is neither false nor true, so a write of either value would show. With a real
    // bool, a write of the value it already held would pass unnoticed.
    unsigned char pointFlag = 0x5A;
    EXPECT_FALSE(callSlot<bool>(renderer, kGetCachedFontPoint, 5, &desc, reinterpret_cast<bool*>(&pointFlag)));
    EXPECT_EQ(memcmp(&desc, &zero, sizeof(LOGFONTA)), 0);
    EXPECT_EQ(pointFlag, 0x5A);
}

TEST(FontCacheQueryTest, CachedEntryIsCopiedOutWithItsPointFlag)
{
    ObservedRenderer* renderer = newObservedRenderer();
    void* face = renderer->rendererFace();
    // Zeroed in full before the fields are set, so the bytes after the face name are defined and
    // memcmp can compare the whole structure.
    LOGFONTA point{};
    point.lfHeight = -12;
    point.lfWeight = 700;
    strcpy(point.lfFaceName, "Liberation Sans");
    // The two entries differ in height and in the flag, so an answer taken from the wrong id is
    // noticed.
    LOGFONTA pixel = point;
    pixel.lfHeight = 20;
    renderer->addCachedFont(7, point, true);
    renderer->addCachedFont(8, pixel, false);

    EXPECT_TRUE(callSlot<bool>(face, kIsFontCached, 7));
    EXPECT_TRUE(callSlot<bool>(face, kIsFontCached, 8));
    EXPECT_FALSE(callSlot<bool>(face, kIsFontCached, 9));
    struct Case {
        int id;
        const LOGFONTA* desc;
        bool isPointFont;
    };
    for (const Case& c : {Case{7, &point, true}, Case{8, &pixel, false}}) {
        LOGFONTA out;
        memset(&out, 0xAB, sizeof(out));
        EXPECT_TRUE(callSlot<bool>(face, kGetCachedFont, c.id, &out));
        EXPECT_EQ(memcmp(&out, c.desc, sizeof(LOGFONTA)), 0);
        memset(&out, 0xAB, sizeof(out));
        // Starts as the opposite of the expected flag, so the slot has to write it in both cases.
        bool isPointFont = !c.isPointFont;
        EXPECT_TRUE(callSlot<bool>(face, kGetCachedFontPoint, c.id, &out, &isPointFont));
        EXPECT_EQ(memcmp(&out, c.desc, sizeof(LOGFONTA)), 0);
        EXPECT_EQ(isPointFont, c.isPointFont);
    }
    release(renderer);
}

// Ids count up across renderers and across both ways of getting one: 500 by allocation, 501 and
// 502 with a font, 503 by allocation again. Expecting 500 first means that the sequence must be at
// its start when the test begins.
TEST(IdentifierTest, NewFontIdsAndAllocatedIdsShareOneSequence)
{
    ObservedRenderer* first = newObservedRenderer();
    ObservedRenderer* second = newObservedRenderer();
    LOGFONTA desc{};
    desc.lfHeight = 12;
    int id = -1;
    EXPECT_EQ(callSlot<HRESULT>(first->rendererFace(), kAllocateId, &id), S_OK);
    EXPECT_EQ(id, 500);
    // True as the third argument sends the description to cachePointFont, whose override answers
    // 54; false sends it to cacheFont, which answers 53. The new id is written to the caller and
    // also passed on.
    EXPECT_EQ(callSlot<int>(first->rendererFace(), kCacheFontWithNewId, &id, static_cast<const LOGFONTA*>(&desc),
                            true, 99),
              54);
    EXPECT_EQ(id, 501);
    // cachePointFont takes a const description, so it gets the host's own pointer.
    EXPECT_EQ(first->lastDesc, &desc);
    EXPECT_EQ(callSlot<int>(second->rendererFace(), kCacheFontWithNewId, &id, static_cast<const LOGFONTA*>(&desc),
                            false, 0),
              53);
    EXPECT_EQ(id, 502);
    // cacheFont gets a copy of the host's const description, with its contents.
    EXPECT_NE(second->lastDesc, &desc);
    EXPECT_EQ(second->lastDescHeight, 12);
    // The override has set the height to -1 in the copy; the host's description must still say 12.
    EXPECT_EQ(desc.lfHeight, 12);
    EXPECT_EQ(callSlot<HRESULT>(second->rendererFace(), kAllocateId, &id), S_OK);
    EXPECT_EQ(id, 503);
    EXPECT_EQ(first->calls, (std::vector<ObservedRenderer::Call>{{"cachePointFont", {501}}}));
    EXPECT_EQ(second->calls, (std::vector<ObservedRenderer::Call>{{"cacheFont", {502}}}));
    release(first);
    release(second);
}

TEST_F(LoadedRendererTest, NewFontIdIsHandedOutEvenWhileFontCachingIsRefused)
{
    LOGFONTA desc{};
    int id = -1;
    const int result =
        callSlot<int>(renderer, kCacheFontWithNewId, &id, static_cast<const LOGFONTA*>(&desc), false, 0);
    // Compared with a direct call for the same id instead of a fixed number: the slot passes on
    // the answer of cacheFont even when it is a refusal.
    EXPECT_EQ(result, callSlot<int>(renderer, 53, id, &desc));
    EXPECT_EQ(id, 500);
    // The id of the refused font is used up: the next one is 501, not 500 again.
    EXPECT_EQ(callSlot<HRESULT>(renderer, kAllocateId, &id), S_OK);
    EXPECT_EQ(id, 501);
}

// ---- Features, error codes, font names, offscreen support ----

TEST_F(LoadedRendererTest, FeaturesStoreTheirSwitchExceptTheAvoidRectMethod)
{
    // Adds a reference that the last line of the test gives back, as TearDown expects the final
    // count to be 0.
    auto* features = queryFace<IUnknown>(object, IID_IRenderFeatures);
    auto isOn = [&](int feature) { return callSlot<bool>(features, 3, feature); };
    auto set = [&](int feature, int enable) { callSlot<void>(features, 4, feature, enable); };

    // The features that have a switch. Only 68 is on at the start, and only 54 cannot be turned
    // on: it stays off in the loops below.
    const int known[] = {45, 46, 47, 54, 66, 68, 74};
    for (int feature : known)
        EXPECT_EQ(isOn(feature), feature == 68) << feature;
    // Direct neighbours of the known numbers are included, so a lookup that works by range instead
    // of exact number would fail.
    for (int feature : {0, 44, 48, 65, 67, 75, 1000, -1})
        EXPECT_FALSE(isOn(feature)) << feature;

    // Any value other than 0 means on, negative ones too.
    for (int enable : {1, 2, -1}) {
        for (int feature : known) {
            set(feature, enable);
            EXPECT_EQ(isOn(feature), feature != 54) << feature << " := " << enable;
        }
    }
    // Unknown features are ignored and leave the known ones alone.
    for (int feature : {44, 1000})
        set(feature, 0);
    for (int feature : known)
        EXPECT_EQ(isOn(feature), feature != 54) << feature;
    // Turning one feature off at a time also shows that 68 can be switched off, though it starts
    // on.
    for (int feature : known) {
        set(feature, 0);
        EXPECT_FALSE(isOn(feature)) << feature;
    }
    features->Release();
}

struct ErrorCase {
    bool vramExceeded;
    bool slowFrame;
    int code;
};

TEST(ErrorCodeTest, VideoMemoryBudgetWinsOverSlowFrame)
{
    {
        // The module's own renderer first: with no frame drawn, its code is 0. The block ends the
        // host's life before the observed renderer is made.
        ModuleHost host;
        ASSERT_TRUE(host.loaded());
        IUnknown* object = host.createRenderer();
        auto* errors = queryFace<IUnknown>(object, IID_IHardwareRendererErrorCodes);
        EXPECT_EQ(callSlot<int>(errors, 3), 0);
        errors->Release();
        object->Release();
    }

    ObservedRenderer* renderer = newObservedRenderer();
    // Both flags together give 1, the code of the memory flag, not a sum or the later of the two.
    for (const ErrorCase& c : {ErrorCase{false, false, 0}, ErrorCase{false, true, 2}, ErrorCase{true, false, 1},
                               ErrorCase{true, true, 1}}) {
        renderer->setErrorFlags(c.vramExceeded, c.slowFrame);
        EXPECT_EQ(callSlot<int>(renderer->errorCodeFace(), 3), c.code) << c.vramExceeded << c.slowFrame;
    }
    release(renderer);
}

class FontNameTest : public testing::Test {
protected:
    // A new renderer for every test, so names set in one cannot show up in another.
    void SetUp() override { renderer = newObservedRenderer(); }
    void TearDown() override { release(renderer); }

    // Slots 3 and 4 are the first two after the IUnknown functions. They are called on the face
    // pointer obtained by a cast, since no interface id leads to it.
    HRESULT get(unsigned index, char* out) { return callSlot<HRESULT>(renderer->fontNameFace(), 3, index, out); }
    HRESULT set(unsigned index, const char* name)
    {
        return callSlot<HRESULT>(renderer->fontNameFace(), 4, index, name);
    }

    ObservedRenderer* renderer = nullptr;
};

TEST_F(FontNameTest, IndexesAboveFourAreRefusedWithoutTouchingAnything)
{
    for (unsigned index : {5u, 6u, 1000u, UINT_MAX}) {
        char out[40];
        // The mark must survive the refused call: with a bad index, the caller's buffer is not
        // written at all.
        memset(out, 'x', sizeof(out));
        EXPECT_EQ(get(index, out), E_INVALIDARG);
        EXPECT_EQ(out[0], 'x');
        EXPECT_EQ(set(index, "Arial"), E_INVALIDARG);
    }
    // The five valid indexes are 0 to 4. An unset name is a success of the weaker kind, S_FALSE,
    // and the buffer is still written with an empty string.
    for (unsigned index = 0; index < 5; ++index) {
        char out[40];
        EXPECT_EQ(get(index, out), S_FALSE) << index;
        EXPECT_STREQ(out, "");
    }
    // Neither a refused write nor a read may send onFontNameChanged.
    EXPECT_TRUE(renderer->calls.empty());
}

TEST_F(FontNameTest, NamesUpTo31CharactersAreKeptAndLongerOnesLeaveTheIndexEmpty)
{
    // 31 characters and the closing zero fill 32 places exactly; the name of 32 characters needs
    // one more and does not fit.
    const std::string fits(31, 'a');
    const std::string tooLong(32, 'b');
    char out[40];
    EXPECT_EQ(set(4, fits.c_str()), S_OK);
    memset(out, 'x', sizeof(out));
    EXPECT_EQ(get(4, out), S_OK);
    EXPECT_EQ(std::string(out), fits);
    // The copy stays within the 32 characters of the caller's buffer.
    EXPECT_EQ(out[32], 'x');

    EXPECT_EQ(set(0, "Liberation Serif"), S_OK);
    EXPECT_EQ(get(0, out), S_OK);
    EXPECT_STREQ(out, "Liberation Serif");

    // The answer is S_OK although the name is too long, but the index is empty afterwards: the
    // earlier name is lost and nothing is stored cut short. A caller that needs to know has to
    // read the name back.
    EXPECT_EQ(set(4, tooLong.c_str()), S_OK);
    EXPECT_EQ(get(4, out), S_FALSE);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(set(0, ""), S_OK);
    EXPECT_EQ(get(0, out), S_FALSE);
    // Each other index keeps its own name.
    EXPECT_EQ(set(2, "DejaVu Sans"), S_OK);
    // Reads the neighbours on both sides of index 2, where a wrong offset between the names would
    // show.
    EXPECT_EQ(get(1, out), S_FALSE);
    EXPECT_EQ(get(3, out), S_FALSE);
}

TEST_F(LoadedRendererTest, OffscreenSupportIsAnsweredWithSuccess)
{
    // Asked twice, so both the first answer and the repeated one are seen. The value starts as
    // true each time, so the false has to be written by the call.
    for (int call = 0; call < 2; ++call) {
        bool supported = true;
        EXPECT_EQ(callSlot<HRESULT>(renderer, kSupportsOffscreen, &supported), S_OK);
        EXPECT_FALSE(supported);
    }
}

TEST(OffscreenSupportTest, TheProbeAnswerIsCachedByTheFirstCall)
{
    ObservedRenderer* renderer = newObservedRenderer();
    EXPECT_FALSE(renderer->offscreenSupportKnown());
    bool supported = true;
    EXPECT_EQ(callSlot<HRESULT>(renderer->rendererFace(), kSupportsOffscreen, &supported), S_OK);
    EXPECT_TRUE(renderer->offscreenSupportKnown());
    EXPECT_FALSE(supported);
    // A second call answers from the cache, not from a new probe.
    renderer->setCachedOffscreenAnswer(true);
    // A new probe would say false as before, so the true can only be the stored answer that was
    // changed above.
    EXPECT_EQ(callSlot<HRESULT>(renderer->rendererFace(), kSupportsOffscreen, &supported), S_OK);
    EXPECT_TRUE(supported);
    release(renderer);
}

} // namespace
