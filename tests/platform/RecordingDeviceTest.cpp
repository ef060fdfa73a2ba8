// The device seam on the recording backend: reference counts, texture rules, the refused draw and
// the Reset rule.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/GfxAdapter.h"
#include "platform/RecordingAdapter.h"
#include "platform/RecordingDevice.h"

using namespace plat;

namespace {

// Gives each test a window and a device on the recording backend. The state object is shared with
// that backend: tests read the log of calls from it and can script results through it. The fixture
// holds one reference to the device and one to the adapter, and a test has to give back whatever
// it takes beyond these.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_shared<RecordingState>();
        // Has to come before CreateGfxAdapter, which makes its adapter from the backend chosen at
        // that moment.
        UseRecordingBackend(state);
        adapter = CreateGfxAdapter();
        ASSERT_NE(adapter, nullptr);
        window = adapter->CreateWindow("t", 0, 0, 64, 32, false);
        GfxPresentParameters parameters;
        parameters.windowed = true;
        parameters.backBufferFormat = GFX_FMT_X8R8G8B8;
        parameters.deviceWindow = window;
        // The parameters are written back as well as read, which the two size checks below rely
        // on.
        ASSERT_EQ(adapter->CreateDevice(window, GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &device),
                  GFX_OK);
        EXPECT_EQ(parameters.backBufferWidth, 64u);  // the client size fills in a zero size
        EXPECT_EQ(parameters.backBufferHeight, 32u);
        // Drops what the set-up itself logged, so a test can count on its own first call being
        // entry 0.
        state->ClearLog();
    }
    void TearDown() override {
        // Null when SetUp stopped before the device was made; TearDown runs in that case too.
        if (device != nullptr) {
            // Zero shows that the fixture's reference was the last one. The device goes before the
            // adapter that made it.
            EXPECT_EQ(device->Release(), 0u);
        }
        adapter->Release();
        // Takes the recording backend out again, so that later tests do not get an adapter tied to
        // this state.
        SetGfxAdapterFactory(nullptr);
    }

    std::shared_ptr<RecordingState> state;
    GfxAdapter* adapter = nullptr;
    GfxDevice* device = nullptr;
    void* window = nullptr;
};

TEST_F(RecordingDeviceTest, SurfaceCountsOnItsTexture) {
    GfxTexture* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(8, 8, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &texture),
        GFX_OK);
    GfxSurface* surface = nullptr;
    // Hands out a reference that the caller must release. Surface and texture share one count, so
    // either Release returns what is left of both.
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), GFX_OK);
    EXPECT_EQ(surface->Release(), 1u);  // the texture's own reference is what is left
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), GFX_OK);
    // A surface still held shows as a remaining reference when the texture is released.
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(surface->Release(), 0u);
    // Logged once, when the shared count gets to zero with the surface's release, and not at the
    // texture's own release before it.
    EXPECT_EQ(state->GetLogStartingWith({"ReleaseTexture"}),
              std::vector<std::string>{"ReleaseTexture(tex2)"});
}

TEST_F(RecordingDeviceTest, TextureRules) {
    struct Case {
        uint32_t usage;
        GfxFormat format;
        GfxPool pool;
        GfxResult created;
        GfxResult locked;  // write lock of level 0
    };
    // Dynamic textures and render targets have to be in the default pool, the depth format is
    // refused in the managed pool, and a render target cannot be locked. Where creation is refused
    // the last column is not looked at.
    const Case cases[] = {
        {0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, GFX_OK, GFX_OK},
        {GFX_USAGE_AUTOGENMIPMAP, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, GFX_OK, GFX_OK},
        {GFX_USAGE_DYNAMIC, GFX_FMT_A8, GFX_POOL_DEFAULT, GFX_OK, GFX_OK},
        {GFX_USAGE_DYNAMIC, GFX_FMT_A8, GFX_POOL_MANAGED, GFX_ERR_INVALID_CALL, GFX_OK},
        {GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, GFX_OK, GFX_ERR_INVALID_CALL},
        {GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, GFX_ERR_INVALID_CALL, GFX_OK},
        {0, GFX_FMT_X8R8G8B8, GFX_POOL_SYSTEMMEM, GFX_OK, GFX_OK},
        {0, GFX_FMT_D24X8, GFX_POOL_MANAGED, GFX_ERR_INVALID_CALL, GFX_OK},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        GfxTexture* texture = nullptr;
        // The odd width shows up padding: an A8 row must have a pitch of 5 bytes, not one rounded
        // up to 8.
        ASSERT_EQ(device->CreateTexture(5, 3, 1, c.usage, c.format, c.pool, &texture), c.created);
        // A refused creation leaves the pointer null, so there is nothing to lock or release.
        if (texture == nullptr) {
            continue;
        }
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        GfxLockedRect locked;
        EXPECT_EQ(texture->LockRect(0, locked, nullptr, 0), c.locked);
        if (c.locked == GFX_OK) {
            EXPECT_EQ(uint32_t(locked.pitch), 5 * GfxBytesPerTexel(c.format));  // exactly width x texel size
            GfxLockedRect again;
            // A level can be locked once at a time; the refused second lock leaves the first in
            // force, so one unlock is enough.
            EXPECT_EQ(texture->LockRect(0, again, nullptr, 0), GFX_ERR_INVALID_CALL);
            // The version tells whether the texels may have changed. It rises by one over a write
            // lock and its unlock, and stays put over the read-only pair.
            uint64_t version = texture->GetVersion();
            EXPECT_EQ(texture->UnlockRect(0), GFX_OK);
            EXPECT_EQ(texture->GetVersion(), version + 1);
            EXPECT_EQ(texture->LockRect(0, locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
            EXPECT_EQ(texture->UnlockRect(0), GFX_OK);
            EXPECT_EQ(texture->GetVersion(), version + 1);  // a read-only lock writes nothing
        }
        // Nothing is locked at this point in either case: the locks above were undone, or the lock
        // was refused. An unlock without a lock is an error.
        EXPECT_EQ(texture->UnlockRect(0), GFX_ERR_INVALID_CALL);
        EXPECT_EQ(texture->Release(), 0u);
    }
}

TEST_F(RecordingDeviceTest, DrawWithAnIndexPastTheVerticesIsRefused) {
    float vertices[3 * 4] = {};
    struct Case {
        uint16_t indices[3];
        uint32_t minIndex, vertexCount;
        GfxResult result;
    };
    // An index is valid from minIndex to minIndex + vertexCount - 1. With 1 and 3 that is 1 to 3,
    // so index 3 passes in the third row; with 0 and 3 it is 0 to 2, so the same index fails in
    // the second.
    const Case cases[] = {
        {{0, 1, 2}, 0, 3, GFX_OK},
        {{0, 1, 3}, 0, 3, GFX_ERR_INVALID_CALL},  // largest index equal to the vertex count
        {{1, 2, 3}, 1, 3, GFX_OK},
        {{0, 2, 3}, 1, 3, GFX_ERR_INVALID_CALL},  // below the minimum index
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        EXPECT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, c.minIndex, c.vertexCount, 1, c.indices,
                                                 GFX_FMT_INDEX16, vertices, 16),
                  c.result);
    }
    // A long list, its one bad index anywhere (the check reads the indices many at a time).
    std::vector<float> many(4 * 300);
    // The places are the first and last index, one in the middle, and the two on either side of a
    // multiple of eight, where a check that reads in blocks passes from one block to the next.
    for (uint32_t bad : {0u, 7u, 8u, 150u, 299u}) {
        SCOPED_TRACE(bad);
        std::vector<uint16_t> narrow(300);
        std::vector<uint32_t> wide(300);
        for (uint32_t i = 0; i < 300; ++i) {
            // Gives 10 to 299 and then starts at 10 again from i = 290, so the list touches both
            // ends of the valid range.
            narrow[i] = uint16_t(10 + i % 290);
            wide[i] = 10 + i % 290;
        }
        // The untouched list must pass first; the refusals below are then due to the one index
        // changed.
        EXPECT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 10, 290, 100, narrow.data(),
                                                 GFX_FMT_INDEX16, many.data(), 16),
                  GFX_OK);
        // Even places get 9, one below the minimum, and odd ones get 300, one past the last valid
        // index 10 + 290 - 1 = 299. Both bounds are thus tried.
        narrow[bad] = bad % 2 == 0 ? 9 : 300;  // below the minimum index, or at its end
        wide[bad] = bad % 2 == 0 ? 9 : 300;
        EXPECT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 10, 290, 100, narrow.data(),
                                                 GFX_FMT_INDEX16, many.data(), 16),
                  GFX_ERR_INVALID_CALL);
        // The same list in 32 bits, as each index width has to be checked.
        EXPECT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 10, 290, 100, wide.data(),
                                                 GFX_FMT_INDEX32, many.data(), 16),
                  GFX_ERR_INVALID_CALL);
    }
    // 70000 does not fit into 16 bits, so only a 32-bit list can carry it; the valid range here is
    // 0 to 2.
    const uint32_t wide[2] = {0, 70000};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_LINELIST, 0, 3, 1, wide, GFX_FMT_INDEX32, vertices, 16),
              GFX_ERR_INVALID_CALL);
    // A refused call is logged too, with its arguments and its result, but without the index and
    // vertex data.
    EXPECT_EQ(state->GetLog().back(),
              "DrawIndexedPrimitiveUP(LINELIST, 0, 3, 1, INDEX32, 16) failed: INVALID_CALL");
}

TEST_F(RecordingDeviceTest, ResetIsRefusedWhileDefaultPoolTexturesOrBackBufferReferencesLive) {
    GfxTexture* managed = nullptr;
    GfxTexture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &managed), GFX_OK);
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &target),
        GFX_OK);
    GfxPresentParameters parameters;
    parameters.windowed = true;
    // The render target in the default pool is what blocks this one. The managed texture lives
    // until the end of the test, through the Reset that succeeds, so it does not block.
    EXPECT_EQ(device->Reset(parameters), GFX_ERR_INVALID_CALL);
    target->Release();
    GfxSurface* backBuffer = nullptr;
    // With the target gone, this reference to the back buffer is the only thing left that can
    // refuse the next Reset.
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), GFX_OK);
    EXPECT_EQ(device->Reset(parameters), GFX_ERR_INVALID_CALL);
    backBuffer->Release();
    // Scripted results are used up one per call. This one is set only now, when the device's own
    // rule no longer refuses the Reset.
    state->resetResults = {GFX_ERR_DEVICE_LOST};
    EXPECT_EQ(device->Reset(parameters), GFX_ERR_DEVICE_LOST);
    EXPECT_EQ(device->Reset(parameters), GFX_OK);  // the script ran out
    // The size was left at zero and is filled in from the window, as at the device's creation.
    EXPECT_EQ(parameters.backBufferWidth, 64u);
    managed->Release();
}

TEST_F(RecordingDeviceTest, ClearAndCopiesReachTheReadback) {
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), GFX_OK);
    GfxTexture* memory = nullptr;
    // The copy's target has the size and format of the back buffer, and its pool is one whose
    // texels the CPU can read.
    ASSERT_EQ(device->CreateTexture(64, 32, 1, 0, GFX_FMT_X8R8G8B8, GFX_POOL_SYSTEMMEM, &memory), GFX_OK);
    GfxSurface* backBuffer = nullptr;
    GfxSurface* copy = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), GFX_OK);
    ASSERT_EQ(memory->GetSurfaceLevel(0, &copy), GFX_OK);
    EXPECT_EQ(device->GetRenderTargetData(backBuffer, copy), GFX_OK);
    uint32_t texel = 0;
    // Texel 33 of the first row, at 4 bytes each. The Clear filled the whole target, so a texel
    // away from the start has to show the colour as well.
    std::memcpy(&texel, memory->GetTexels() + 33 * 4, 4);
    EXPECT_EQ(texel, 0xFF102030u);
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(device->ReadBackBuffer(rgba, width, height));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 32u);
    // The colour 0xFF102030 is alpha, red, green, blue from the top byte down. The readback puts
    // red first and alpha last, while the texture above keeps the packed value.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4),
              (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_EQ(state->GetLog()[0], "Clear(TARGET|ZBUFFER, 0xFF102030, 1, 0)");
    copy->Release();
    backBuffer->Release();
    memory->Release();
}

// A texture whose last reference goes on another thread waits for the device's thread: it is
// destroyed (and unbound) when that thread's queue runs, at BeginScene, SetTexture or Present.
using RecordingDeviceThreads = RecordingDeviceTest;

TEST_F(RecordingDeviceThreads, TexturesReleasedElsewhereGoWhenTheDeviceThreadRunsItsQueue) {
    GfxTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    device->SetTexture(0, texture);
    std::thread([texture] {
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
        // 4 x 4 texels of 4 bytes are 64 bytes, the whole level.
        std::memset(locked.bits, 0x7F, 64);
        texture->UnlockRect(0);
        // Zero although the texture is still set on stage 0: being bound does not count as a
        // reference.
        EXPECT_EQ(texture->Release(), 0u);
    }).join();
    // The other thread has ended by now, so the empty log shows that its Release only queued the
    // texture.
    EXPECT_TRUE(state->GetLogStartingWith({"ReleaseTexture"}).empty());
    device->BeginScene();
    EXPECT_EQ(state->GetLogStartingWith({"ReleaseTexture"}).size(), 1u);
    device->EndScene();

    // Many in flight while the device's thread draws.
    constexpr int COUNT = 200;
    // Written by the job and read by this thread's loop without a lock, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread job([&] {
        for (int i = 0; i < COUNT; ++i) {
            GfxTexture* made = nullptr;
            ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &made), GFX_OK);
            GfxLockedRect locked;
            ASSERT_EQ(made->LockRect(0, locked, nullptr, 0), GFX_OK);
            std::memset(locked.bits, i & 0xFF, 8 * 8 * 4);
            made->UnlockRect(0);
            made->Release();
        }
        // Set after the last Release, so when the loop sees it, all the job's textures have been
        // queued.
        done = true;
    });
    // Runs the queue at several points in each pass while the job keeps adding to it, so that
    // creating, locking and releasing overlap with destroying.
    while (!done) {
        device->BeginScene();
        device->SetTexture(0, nullptr);
        device->EndScene();
        device->Present();
    }
    job.join();
    // Textures released after the loop's last Present are still waiting; this call, with the job
    // ended, destroys the rest.
    device->Present();
    // The 200 of the job and the one from the first part, each destroyed exactly once.
    EXPECT_EQ(state->GetLogStartingWith({"ReleaseTexture"}).size(), size_t(COUNT) + 1);
}

}  // namespace
