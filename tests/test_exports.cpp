// The module's four exports, called the way a host calls them: the factory, the version, the
// host environment and the identifiers drawn from it.
#include "FakeUnknown.h"
#include "IRenderer.h"
#include "KelHostControl.h"
#include "ModuleHost.h"
#include "kelwin/diag.h"
#include "kelwin/kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

// Both slots are called by position through callSlot, so the argument types at each call must be
// kept in step with the renderer's interface by hand.
constexpr size_t kSlotCacheFontWithNewId = 108;
constexpr size_t kSlotAllocateId = 109;

// A non-null marker that is never dereferenced. Placed in an out parameter, it tells a factory
// that wrote null from one that wrote nothing.
IUnknown* const kUntouched = reinterpret_cast<IUnknown*>(0x5A5A5A5A);

// The environment's identifier service: hands out ids from `next`, or fails with `result`.
class FakeIdAllocator : public IIdAllocator {
public:
    // Refuses each interface and clears the out pointer, as COM asks of a failed query, so no
    // reference is taken.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at zero and reaching zero deletes nothing, because the fakes live on the
    // test's stack. A count of zero afterwards means that each reference taken was given back.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    // A failing result leaves both the caller's id and `next` as they were, but the call is still
    // counted. A success code other than S_OK hands out an id and is passed on unchanged.
    HRESULT STDMETHODCALLTYPE nextId(int* outId) override
    {
        ++calls;
        if (FAILED(result))
            return result;
        *outId = next++;
        return result;
    }

    HRESULT result = S_OK;
    // Far from 500, where the tests expect the local counter to begin, so the value of an id alone
    // shows its source.
    int next = 7000;
    int refs = 0;
    int calls = 0;
};

class ExportsTest : public testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test calls into a module
    // that did not load.
    void SetUp() override { ASSERT_TRUE(host.loaded()); }

    // Yields -1, an id no test expects, if the slot leaves its out parameter alone.
    int allocate(void* renderer)
    {
        int id = -1;
        EXPECT_EQ(callSlot<HRESULT>(renderer, kSlotAllocateId, &id), S_OK);
        return id;
    }
    // Only the id matters to the callers, so the description stays zeroed and the slot's own int
    // result is dropped.
    int cacheWithNewId(void* renderer)
    {
        LOGFONTA desc{};
        int id = -1;
        callSlot<int>(renderer, kSlotCacheFontWithNewId, &id, static_cast<const LOGFONTA*>(&desc), false, 0);
        return id;
    }

    // The framework builds a new fixture, and so a new host, for each test. Expecting 500 as the
    // first local id relies on the module's counter starting over with it.
    ModuleHost host;
};

struct FactoryCase {
    const char* name;
    int classId;
    int result;
    bool created;
};
// Lets the framework print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const FactoryCase& c) { return os << c.name; }

class FactoryTest : public ExportsTest, public testing::WithParamInterface<FactoryCase> {};

TEST_P(FactoryTest, CreatesARendererOnlyForTheLow16BitsOf363)
{
    const FactoryCase& c = GetParam();
    IUnknown* object = kUntouched;
    EXPECT_EQ(host.controlFactoryX(c.classId, &object, 12345), c.result);
    if (!c.created) {
        // Since the pointer began as kUntouched, null proves that the factory cleared it when
        // refusing the class.
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);
        return;
    }
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 1);
    auto* renderer = queryFace<IRenderer3>(object, IID_IRenderer3);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getRendererType(), 1);
    // The query added a second reference; giving it back leaves the factory's one.
    EXPECT_EQ(renderer->Release(), 1u);
    // The factory's reference is the only one: its release destroys the renderer.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);
}

// 363 is 0x016B. Adding 65536 gives 0x1016B, and 0xFFFF016B is negative as an int, yet both keep
// 0x016B in the low 16 bits and are accepted; 364 is refused. The names become test name suffixes,
// so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ClassIds, FactoryTest,
                         testing::Values(FactoryCase{"renderer", 363, 1, true},
                                         FactoryCase{"rendererHighBitsSet", 363 + 65536, 1, true},
                                         FactoryCase{"rendererNegativeHighBits", static_cast<int>(0xFFFF016B), 1, true},
                                         FactoryCase{"classOne", 1, 0, false},
                                         FactoryCase{"zero", 0, 0, false},
                                         FactoryCase{"lowBitsDiffer", 363 + 1, 0, false}),
                         [](const testing::TestParamInfo<FactoryCase>& info) { return info.param.name; });

TEST_F(ExportsTest, FactoryWithNullOutCreatesNothing)
{
    // The class is a valid one, so the null out pointer alone causes the refusal.
    EXPECT_EQ(host.controlFactoryX(KEL_CLASS_RENDERER, nullptr, 0), 0);
    EXPECT_EQ(KelGetLiveCounts().gdiplusStarts, 0);
}

TEST_F(ExportsTest, FactoryPointerIsTheIdentityOfEveryFace)
{
    IUnknown* object = host.createRenderer();
    ASSERT_NE(object, nullptr);
    // COM identity: asking any face for IUnknown must give the same pointer. Each face can be
    // handled as an IUnknown because every COM interface begins with its three methods.
    for (const IID* iid : {&IID_IUnknown, &IID_IKELTermControl, &IID_IRenderer3, &IID_IRenderFeatures,
                           &IID_IHardwareRendererErrorCodes}) {
        auto* face = queryFace<IUnknown>(object, *iid);
        ASSERT_NE(face, nullptr);
        auto* identity = queryFace<IUnknown>(face, IID_IUnknown);
        EXPECT_EQ(identity, object);
        // Both references go back in each round; otherwise the final Release could not reach zero.
        identity->Release();
        face->Release();
    }
    EXPECT_EQ(object->Release(), 0u);
}

TEST_F(ExportsTest, VersionIsTheOneInTheModuleFile)
{
    // Presets that no real version would match, so a value left unwritten fails the comparison.
    int major = -7, minor = -7;
    EXPECT_EQ(host.version(99, &major, &minor), 1);
    EXPECT_EQ(major, KELRENDEROGL2_VERSION_MAJOR);
    EXPECT_EQ(minor, KELRENDEROGL2_VERSION_MINOR);

    // The module's own block says the same, so Version's answer is the block's, not its fall-back.
    DWORD handle = 99;
    const DWORD size = GetFileVersionInfoSizeA(KEL_MODULE_PATH, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(KEL_MODULE_PATH, handle, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    // The root path yields the fixed information. The pointer returned points into `block`, which
    // must therefore outlive its uses below.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The upper half of the file version packs major into its high word and minor into its low
    // word.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), KELRENDEROGL2_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), KELRENDEROGL2_VERSION_MINOR);
    // The path names the string table by language and code page in hex: 0409 is US English, 04b0
    // is 1200, Unicode.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), KELRENDEROGL2_FILE_VERSION);
}

TEST_F(ExportsTest, FileWithoutVersionBlockHasNoVersionInformation)
{
    // The test executable carries no version section: the case in which Version falls back.
    char self[MAX_PATH] = {};
    // A null module handle stands for the running executable.
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof(self)), 0u);
    DWORD handle = 99;
    EXPECT_EQ(GetFileVersionInfoSizeA(self, &handle), 0u);
    char block[3000];
    EXPECT_FALSE(GetFileVersionInfoA(self, 0, sizeof(block), block));
    // A file that does not exist gives the same zero size as one without a version block.
    EXPECT_EQ(GetFileVersionInfoSizeA("/nonexistent/libkelrenderogl2.so", &handle), 0u);
}

TEST_F(ExportsTest, EnvironmentIsHeldOnceAndDroppedByNullOrPreUnload)
{
    // These locals are destroyed before the fixture's host, so the module must hold neither of
    // them when the test ends.
    FakeUnknown first, second;
    EXPECT_EQ(host.controlSetEnvironment(&first, 0), 1);
    // Setting the same environment again must not add a reference, or the replacement below would
    // leave one behind.
    EXPECT_EQ(host.controlSetEnvironment(&first, 0), 1);
    EXPECT_EQ(first.refs, 1);

    host.controlSetEnvironment(&second, 0);
    EXPECT_EQ(first.refs, 0);
    EXPECT_EQ(second.refs, 1);

    EXPECT_EQ(host.controlSetEnvironment(nullptr, 0), 1);
    EXPECT_EQ(second.refs, 0);

    host.controlSetEnvironment(&first, 0);
    host.preUnload();
    EXPECT_EQ(first.refs, 0);
    // A second call finds nothing held and must not release again, which would take the count to
    // -1.
    host.preUnload();
    EXPECT_EQ(first.refs, 0);
    // Nothing but references was asked of the environment.
    EXPECT_EQ(first.queries, 0);
    EXPECT_EQ(second.queries, 0);
}

TEST(ExportsUnloadTest, UnloadingReleasesAnEnvironmentStillHeld)
{
    // Declared outside the block so that it outlives the host and can still receive the release
    // made while unloading.
    FakeUnknown environment;
    {
        ModuleHost host;
        ASSERT_TRUE(host.loaded());
        host.controlSetEnvironment(&environment, 0);
        EXPECT_EQ(environment.refs, 1);
        host.closeWithoutPreUnload();
    }
    EXPECT_EQ(environment.refs, 0);
}

TEST_F(ExportsTest, LocalIdentifiersFormOneSequenceAcrossRenderersAndSlots)
{
    IUnknown* a = host.createRenderer();
    IUnknown* b = host.createRenderer();
    // The face is kept as an untyped pointer because it is only used for slot calls; it is cast
    // back to IUnknown for its release.
    auto* rendererA = queryFace<void>(a, IID_IRenderer3);
    auto* rendererB = queryFace<void>(b, IID_IRenderer3);
    // One counter serves both renderers and both slots, so each call continues from the last,
    // whichever renderer it went to: 500 to 504 without gaps or repeats.
    EXPECT_EQ(allocate(rendererA), 500);
    EXPECT_EQ(allocate(rendererB), 501);
    EXPECT_EQ(cacheWithNewId(rendererA), 502);
    EXPECT_EQ(allocate(rendererA), 503);
    EXPECT_EQ(cacheWithNewId(rendererB), 504);
    static_cast<IUnknown*>(rendererA)->Release();
    static_cast<IUnknown*>(rendererB)->Release();
    a->Release();
    b->Release();
}

struct EnvironmentCase {
    const char* name;
    bool offersAllocator;
    HRESULT nextIdResult;
    int expectedId;
};
std::ostream& operator<<(std::ostream& os, const EnvironmentCase& c) { return os << c.name; }

class EnvironmentIdTest : public ExportsTest, public testing::WithParamInterface<EnvironmentCase> {};

TEST_P(EnvironmentIdTest, AllocationAsksTheEnvironmentAfreshAndFallsBackToTheLocalCounter)
{
    const EnvironmentCase& c = GetParam();
    FakeUnknown environment;
    FakeIdAllocator allocator;
    allocator.result = c.nextIdResult;
    // Without this answer the environment is still set and still queried, but offers no allocator.
    if (c.offersAllocator)
        environment.answer(IID_IIdAllocator, &allocator);
    host.controlSetEnvironment(&environment, 0);

    IUnknown* object = host.createRenderer();
    auto* renderer = queryFace<void>(object, IID_IRenderer3);
    EXPECT_EQ(allocate(renderer), c.expectedId);
    EXPECT_EQ(allocate(renderer), c.expectedId + 1);
    // One query for each of the two allocations shows that the answer is not remembered.
    EXPECT_EQ(environment.queries, 2);
    EXPECT_EQ(allocator.calls, c.offersAllocator ? 2 : 0);
    // The allocator is never kept between allocations.
    EXPECT_EQ(allocator.refs, 0);
    EXPECT_EQ(environment.refs, 1);

    // Slot 108 never consults the environment.
    const int queries = environment.queries;
    const int id = cacheWithNewId(renderer);
    EXPECT_EQ(environment.queries, queries);
    // When the environment supplied both ids, the local counter was never touched and gives 500.
    // Otherwise the two fall-backs used 500 and 501, so 502 is next.
    EXPECT_EQ(id, c.offersAllocator && SUCCEEDED(c.nextIdResult) ? 500 : 502);

    static_cast<IUnknown*>(renderer)->Release();
    object->Release();
    // Makes the module drop the environment before this stack object is destroyed.
    host.preUnload();
    EXPECT_EQ(environment.refs, 0);
}

// S_FALSE is a success code, so its id is used. With E_FAIL the allocator is asked both times and
// the local ids 500 and 501 are used instead.
INSTANTIATE_TEST_SUITE_P(Environments, EnvironmentIdTest,
                         testing::Values(EnvironmentCase{"handsOutIds", true, S_OK, 7000},
                                         EnvironmentCase{"positiveSuccessCode", true, S_FALSE, 7000},
                                         EnvironmentCase{"queryInterfaceFails", false, S_OK, 500},
                                         EnvironmentCase{"nextIdFails", true, E_FAIL, 500}),
                         [](const testing::TestParamInfo<EnvironmentCase>& info) { return info.param.name; });

TEST_F(ExportsTest, IdentifiersComeFromTheEnvironmentOnlyWhileOneIsSet)
{
    FakeUnknown environment;
    FakeIdAllocator allocator;
    environment.answer(IID_IIdAllocator, &allocator);
    IUnknown* object = host.createRenderer();
    auto* renderer = queryFace<void>(object, IID_IRenderer3);

    EXPECT_EQ(allocate(renderer), 500);
    host.controlSetEnvironment(&environment, 0);
    EXPECT_EQ(allocate(renderer), 7000);
    // The local counter stood still while the environment served 7000, so it goes on with 501.
    // This also ends the module's hold on the local fake.
    host.controlSetEnvironment(nullptr, 0);
    EXPECT_EQ(allocate(renderer), 501);

    static_cast<IUnknown*>(renderer)->Release();
    object->Release();
}

} // namespace
