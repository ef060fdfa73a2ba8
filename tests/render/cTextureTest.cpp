// Textures: the byte and plane conversions, the channel operations, creation by type and the two
// loaders with their malformed inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "PictureWriter.h"
#include "render/RenderFixture.h"

namespace {

using cTextureTest = RenderFixture;

// The text is looked for inside one captured line at a time, so a message split over two lines is
// not found. Lines stay in the capture until Clear(), which is why tests that check the log in a
// loop clear it on every round.
bool LogHas(const LogCapture& capture, const std::string& text) {
    for (const std::string& line : capture.Lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A temporary texture with channel data whose planes hold one value each.
void FillPlanes(cTexture& texture, float a, float r, float g, float b) {
    // Each plane is cleared by its own channel, because CHANNEL_ALL would leave alpha as it was.
    texture.ClearChannel(cTexture::CHANNEL_A, a);
    texture.ClearChannel(cTexture::CHANNEL_R, r);
    texture.ClearChannel(cTexture::CHANNEL_G, g);
    texture.ClearChannel(cTexture::CHANNEL_B, b);
}

// A plane value is multiplied by 256 and held to 0..255: 0.5 gives 128 and 1/256 gives 1, while
// 1.0 would give 256 and is held at 255. NaN has to be caught before the cast, as C++ leaves its
// conversion to an integer undefined; here it must come out as 0.
TEST(cTextureBytes, PlaneValuesUploadTruncatedAndHeld) {
    const struct {
        float value;
        uint8_t byte;
    } cases[] = {
        {255.0f / 256.0f, 255}, {1.0f, 255}, {7.3f, 255}, {-0.2f, 0}, {0.5f, 128}, {0.0f, 0}, {NAN, 0},
        {1.0f / 256.0f, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(cTexture::ToByte(c.value), c.byte) << c.value;
    }
}

// Bytes are divided by 256 and not by 255, so 128 reads as exactly 0.5 and 255 as 0.99609375. A
// power of two makes the way back exact too: a byte that was read and not changed uploads as the
// same byte.
TEST_F(cTextureTest, BytesReadAsQuartersOfTwoFiftySixAndUploadBack) {
    cTexture texture;
    texture.Create("t", cTexture::FORMAT_ARGB32, 2, 1, cTexture::TYPE_NORMAL, true);
    cTexture::cImage& image = texture.Lock(false);
    // An ASSERT and not an EXPECT, since the copy below would write through a null pointer if the
    // lock failed.
    ASSERT_NE(image.bits, nullptr);
    const uint8_t texels[8] = {255, 0, 128, 255, 1, 2, 3, 4};  // B, G, R, A
    std::memcpy(image.bits, texels, sizeof(texels));
    texture.Unlock();
    // The planes were made by Create(), before these texels were written, so they have to be read
    // again after the unlock to match the device texture.
    texture.ReadChannels();
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_A)[0], 0.99609375f);
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_R)[0], 0.5f);
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_B)[0], 0.99609375f);
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_G)[1], 2.0f / 256.0f);
    // Only the colour of texel 1 changes. On upload 7.3 is held to 255, -0.2 to 0 and 1.0 to 255,
    // while its alpha of 4/256 returns as 4. Texel 0 was not touched and must come back byte for
    // byte.
    texture.GetPlane(cTexture::CHANNEL_R)[1] = 7.3f;
    texture.GetPlane(cTexture::CHANNEL_G)[1] = -0.2f;
    texture.GetPlane(cTexture::CHANNEL_B)[1] = 1.0f;
    texture.UploadChannels();
    const std::vector<uint8_t> expected = {255, 0, 128, 255, 255, 0, 255, 4};
    EXPECT_EQ(DeviceTexels(texture), expected);
}

// The colour is packed with alpha in the top byte, then red, green and blue, and goes through the
// same division by 256: 0xFF becomes 0.99609375 and not 1.0. Index 3 is the last texel of the 2x2
// planes, so a clear that stops early shows.
TEST_F(cTextureTest, ClearToColorAndChannels) {
    cTexture texture;
    texture.Create("t", cTexture::FORMAT_ARGB32, 2, 2, cTexture::TYPE_TEMPORARY, true);
    texture.ClearToColor(0xFF000000u);
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_A)[3], 0.99609375f);
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_R)[3], 0.0f);
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_B)[0], 0.0f);
    EXPECT_TRUE(texture.IsDirty());
    texture.ClearChannel(cTexture::CHANNEL_ALL, 0.25f);  // colour only: alpha stays
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_A)[1], 0.99609375f);
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_G)[1], 0.25f);

    cTexture alpha;
    alpha.Create("a", cTexture::FORMAT_A8, 2, 2, cTexture::TYPE_TEMPORARY, true);
    // An A8 texture has an alpha plane alone, and asking for a colour plane gives null, so code
    // that takes planes from a texture of unknown format must check for it.
    EXPECT_EQ(alpha.GetPlane(cTexture::CHANNEL_R), nullptr);
    alpha.ClearChannel(cTexture::CHANNEL_B, 0.5f);  // an a8 texture ignores the channel
    EXPECT_FLOAT_EQ(alpha.GetPlane(cTexture::CHANNEL_A)[2], 0.5f);
    // Only the top byte counts for an A8 texture: 0x40 is 64, and 64 / 256 is 0.25. The white in
    // the lower bytes is dropped.
    alpha.ClearToColor(0x40FFFFFFu);
    EXPECT_FLOAT_EQ(alpha.GetPlane(cTexture::CHANNEL_A)[2], 0.25f);
}

TEST_F(cTextureTest, ChannelDataMadeOnDemandIsLogged) {
    cTexture texture;
    // The last argument asks for channel data. With false there are no planes until a channel
    // operation needs them; it then makes them and warns instead of failing.
    texture.Create("t", cTexture::FORMAT_ARGB32, 2, 2, cTexture::TYPE_NORMAL, false);
    texture.ClearChannel(cTexture::CHANNEL_R, 1.0f);
    EXPECT_TRUE(texture.HasChannelData());
    EXPECT_TRUE(LogHas(log, "Warning: No Channel Data. Channel data created. "));
    texture.CreateChannelData();
    EXPECT_TRUE(LogHas(log, "Warning: ChannelData already exists."));
}

// Source planes A 0.1, R 0.2, G 0.3, B 0.7 into a destination of A 0.5 and black colour.
TEST_F(cTextureTest, CopyChannelOverEveryChannelPair) {
    // Channels 0 to 3 are the planes A, R, G and B; 4 takes the three colours and 5 all four
    // planes. One plane into a group is spread over the group, so 3 into 4 puts 0.7 in R, G and B.
    // Colours into one plane are averaged: 4 into 1 gives (0.2 + 0.3 + 0.7) / 3 = 0.4. Between
    // groups the planes are copied one to one, and alpha moves only when both sides are 5, so 4
    // into 5 and 5 into 4 both keep the 0.5.
    const struct {
        int source, destination;
        float a, r, g, b;
    } cases[] = {
        {0, 0, 0.1f, 0, 0, 0},          {1, 2, 0.5f, 0, 0.2f, 0},       {3, 4, 0.5f, 0.7f, 0.7f, 0.7f},
        {2, 5, 0.3f, 0.3f, 0.3f, 0.3f}, {4, 1, 0.5f, 0.4f, 0, 0},       {5, 3, 0.5f, 0, 0, 0.2f},
        {4, 4, 0.5f, 0.2f, 0.3f, 0.7f}, {5, 4, 0.5f, 0.2f, 0.3f, 0.7f}, {4, 5, 0.5f, 0.2f, 0.3f, 0.7f},
        {5, 5, 0.1f, 0.2f, 0.3f, 0.7f}, {0, 3, 0.5f, 0, 0, 0.1f},       {4, 0, 0.4f, 0, 0, 0},
    };
    for (int size : {2, 4}) {
        for (const auto& c : cases) {
            // Both textures are made anew for each case, so planes that a case should leave alone
            // still hold the fill values and not the result of an earlier copy.
            cTexture source;
            cTexture destination;
            source.Create("s", cTexture::FORMAT_ARGB32, size, size, cTexture::TYPE_TEMPORARY, true);
            destination.Create("d", cTexture::FORMAT_ARGB32, size, size, cTexture::TYPE_TEMPORARY, true);
            FillPlanes(source, 0.1f, 0.2f, 0.3f, 0.7f);
            FillPlanes(destination, 0.5f, 0, 0, 0);
            destination.CopyChannel(&source, c.source, c.destination, cTexture::FILTER_OFF);
            // The last texel is the one checked, index 3 or 15, so a copy that ends before the end
            // of the plane fails.
            const int last = size * size - 1;
            const std::string where = std::to_string(size) + ": " + std::to_string(c.source) + " into " +
                                      std::to_string(c.destination);
            EXPECT_NEAR(destination.GetPlane(0)[last], c.a, 1e-6) << where;
            EXPECT_NEAR(destination.GetPlane(1)[last], c.r, 1e-6) << where;
            EXPECT_NEAR(destination.GetPlane(2)[last], c.g, 1e-6) << where;
            EXPECT_NEAR(destination.GetPlane(3)[last], c.b, 1e-6) << where;
        }
    }
}

TEST_F(cTextureTest, CopyChannelBetweenSizes) {
    cTexture source;
    source.Create("s", cTexture::FORMAT_ARGB32, 2, 1, cTexture::TYPE_TEMPORARY, true);
    source.GetPlane(cTexture::CHANNEL_R)[0] = 0.1f;
    source.GetPlane(cTexture::CHANNEL_R)[1] = 0.9f;
    // Four texels are filled from two. Point filtering takes source x * 2 / 4 rounded down, giving
    // 0, 0, 1, 1. Linear filtering maps texel centres by (x + 0.5) * 2 / 4 - 0.5: x = 1 falls at
    // 0.25 and gives 0.1 + 0.25 * 0.8 = 0.3. Positions outside the source, as -0.25 and 1.25, take
    // the edge texel.
    const struct {
        int filter;
        float expected[4];
    } cases[] = {
        {cTexture::FILTER_OFF, {0, 0, 0, 0}},
        {cTexture::FILTER_POINT, {0.1f, 0.1f, 0.9f, 0.9f}},
        {cTexture::FILTER_LINEAR, {0.1f, 0.3f, 0.7f, 0.9f}},  // centres at -0.25, 0.25, 0.75, 1.25
    };
    for (const auto& c : cases) {
        // The first case logs the warning; without this it would still be found in the later
        // cases, which must not log it.
        log.Clear();
        cTexture destination;
        destination.Create("d", cTexture::FORMAT_ARGB32, 4, 1, cTexture::TYPE_TEMPORARY, true);
        destination.CopyChannel(&source, cTexture::CHANNEL_R, cTexture::CHANNEL_G, c.filter);
        for (int x = 0; x < 4; ++x) {
            EXPECT_NEAR(destination.GetPlane(cTexture::CHANNEL_G)[x], c.expected[x], 1e-6)
                << "filter " << c.filter << " x " << x;
        }
        // With filtering off, a copy between different sizes is refused as a whole: the warning
        // names the source, the planes keep their zeros and the destination is not marked dirty.
        // The comparisons with 0 rely on FILTER_OFF being zero.
        EXPECT_EQ(LogHas(log, "Warning: Copy from 's' failed! Resampling needed."), c.filter == 0);
        EXPECT_EQ(destination.IsDirty(), c.filter != 0);
    }
}

TEST_F(cTextureTest, CopyChannelIntoAndFromAlphaTextures) {
    cTexture alpha;
    alpha.Create("a", cTexture::FORMAT_A8, 2, 2, cTexture::TYPE_TEMPORARY, true);
    alpha.ClearChannel(cTexture::CHANNEL_A, 0.75f);
    cTexture colour;
    colour.Create("c", cTexture::FORMAT_ARGB32, 2, 2, cTexture::TYPE_TEMPORARY, true);
    colour.CopyChannel(&alpha, cTexture::CHANNEL_B, cTexture::CHANNEL_R, cTexture::FILTER_OFF);  // uses A
    EXPECT_FLOAT_EQ(colour.GetPlane(cTexture::CHANNEL_R)[0], 0.75f);
    // The refill gives green a value of its own, so the 0.3 expected below can come only from the
    // green plane and not from the 0.75 the alpha texture held before.
    FillPlanes(colour, 0.1f, 0.2f, 0.3f, 0.4f);
    alpha.CopyChannel(&colour, cTexture::CHANNEL_G, cTexture::CHANNEL_B, cTexture::FILTER_OFF);  // into A
    EXPECT_FLOAT_EQ(alpha.GetPlane(cTexture::CHANNEL_A)[3], 0.3f);
}

TEST_F(cTextureTest, CopyFromTextureWithoutChannelDataReadsIt) {
    cTexture source;
    // The source has device texels but no planes. CopyChannel makes them on the source itself and
    // fills them from the device texture, so byte 64 arrives as 64 / 256 = 0.25. Only the red byte
    // is written, as only red is read.
    source.Create("src", cTexture::FORMAT_ARGB32, 1, 1, cTexture::TYPE_NORMAL, false);
    cTexture::cImage& image = source.Lock(false);
    ASSERT_NE(image.bits, nullptr);
    image.bits[2] = 64;  // R
    source.Unlock();
    cTexture destination;
    destination.Create("dst", cTexture::FORMAT_ARGB32, 1, 1, cTexture::TYPE_TEMPORARY, true);
    destination.CopyChannel(&source, cTexture::CHANNEL_R, cTexture::CHANNEL_A, cTexture::FILTER_OFF);
    EXPECT_FLOAT_EQ(destination.GetPlane(cTexture::CHANNEL_A)[0], 0.25f);
    EXPECT_TRUE(LogHas(log, "Warning: Texture 'src' has no Channel Data! Channel data created."));
}

TEST_F(cTextureTest, PrepareByType) {
    // The type decides the fourth argument and the pool: dynamic textures and render targets go to
    // DEFAULT, system memory to SYSTEMMEM, normal and mipmapped ones to MANAGED. A temporary
    // texture lives in its planes alone, so Prepare() warns and makes no device call.
    const struct {
        int type;
        const char* call;  // empty: no device texture
    } cases[] = {
        {cTexture::TYPE_NORMAL, "CreateTexture(4, 2, 1, 0x00000000, A8R8G8B8, MANAGED)"},
        {cTexture::TYPE_MIPMAPPED, "CreateTexture(4, 2, 1, 0x00000400, A8R8G8B8, MANAGED)"},
        {cTexture::TYPE_DYNAMIC, "CreateTexture(4, 2, 1, 0x00000200, A8R8G8B8, DEFAULT)"},
        {cTexture::TYPE_RENDER_TARGET, "CreateTexture(4, 2, 1, 0x00000001, A8R8G8B8, DEFAULT)"},
        {cTexture::TYPE_SYSTEM_MEMORY, "CreateTexture(4, 2, 1, 0x00000000, A8R8G8B8, SYSTEMMEM)"},
        {cTexture::TYPE_TEMPORARY, ""},
    };
    for (const auto& c : cases) {
        // The counts below are for one texture, so the calls of the case before must go first.
        state->ClearLog();
        log.Clear();
        cTexture texture;
        texture.Create("t", cTexture::FORMAT_ARGB32, 4, 2, c.type, false);
        texture.Prepare();
        const std::vector<std::string> calls = state->GetLogStartingWith({"CreateTexture"});
        if (*c.call == '\0') {
            EXPECT_TRUE(calls.empty());
            EXPECT_FALSE(texture.IsPrepared());
            EXPECT_TRUE(
                LogHas(log, "Texture t: Warning! Temporary textures cannot be prepared for rendering."));
            continue;
        }
        // Exactly one call is required before calls[0] is read, and the test stops here if there
        // is none.
        ASSERT_EQ(calls.size(), 1u) << c.type;
        // The logged line goes on after the call with " =", so it is cut there and only the call
        // with its arguments is compared.
        EXPECT_EQ(calls[0].substr(0, calls[0].find(" =")), c.call);
        EXPECT_TRUE(texture.IsPrepared());
        EXPECT_NE(texture.GetD3DTexture(), nullptr);
        texture.Prepare();  // once
        EXPECT_EQ(state->GetLogStartingWith({"CreateTexture"}).size(), 1u);
    }
}

// FORMAT_NONE makes the device creation fail. The texture stays usable as an object: later calls
// have to cope with the missing device texture instead of following a null pointer.
TEST_F(cTextureTest, FailedPreparationKeepsNoDeviceTexture) {
    cTexture texture;
    texture.Create("t", cTexture::FORMAT_NONE, 4, 4, cTexture::TYPE_NORMAL, true);
    texture.Prepare();
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);
    EXPECT_TRUE(LogHas(log, "Texture cannot be prepared for rendering."));
    // Lock() returns a reference and so cannot return null itself; null bits are how it reports
    // failure, and callers have to test them.
    EXPECT_EQ(texture.Lock(false).bits, nullptr);
    texture.UploadChannels();  // nothing to do
}

TEST_F(cTextureTest, OverwriteAndRemainingReferencesAreLogged) {
    cTexture texture;
    texture.Create("t", cTexture::FORMAT_ARGB32, 4, 4, cTexture::TYPE_NORMAL, false);
    texture.Prepare();
    // The surface comes with a reference that the caller has to release. While it is held the
    // device texture cannot go away, and Unprepare() finds one reference left.
    plat::GfxSurface* surface = texture.GetSurface();
    ASSERT_NE(surface, nullptr);
    texture.Unprepare();
    EXPECT_TRUE(LogHas(log, "References remained: 1"));
    surface->Release();
    texture.Prepare();
    // Create() on a texture in use is allowed: it warns, lets the old device texture go and takes
    // the new size. The texture is then unprepared until the next Prepare().
    texture.Create("t", cTexture::FORMAT_ARGB32, 8, 8, cTexture::TYPE_NORMAL, false);
    EXPECT_TRUE(LogHas(log, "Warning: Texture already exists. Overwriting."));
    EXPECT_EQ(texture.GetD3DTexture(), nullptr);
    EXPECT_EQ(texture.GetWidth(), 8);
}

// A picture read from its file may leave its texels to the GPU alone (the GL device drops the CPU
// copy after the upload, as here by hand): a lock then reads the file again, and a lock that may
// write keeps the copy from then on. A file gone meanwhile is named and the lock gives nothing.
TEST_F(cTextureTest, APictureThatGaveItsCopyUpReadsItsFileAgain) {
    // Sixteen different bytes, from 200 down to 95, so a shifted or swapped byte cannot pass as
    // correct.
    std::vector<uint8_t> texels;
    for (int i = 0; i < 2 * 2 * 4; ++i) {
        texels.push_back(uint8_t(200 - i * 7));
    }
    WriteBytes("Data/Textures/pic.otx", OtxBytes(2, 2, 2, 2, texels));
    cTexture texture;
    ASSERT_TRUE(texture.LoadOtx("pic", "pic", cTexture::TYPE_NORMAL, false));
    plat::GfxTexture* d3d = texture.GetD3DTexture();
    // Stands in for the GL device. The flag is read and the texels are dropped under the texture's
    // mutex, and the flag returned is the one from before the drop. On a texture that is not
    // refillable DropTexels() does nothing, which the last call of this test relies on.
    auto drop = [d3d] {
        std::lock_guard<std::mutex> lock(d3d->GetMutex());
        const bool refillable = d3d->IsRefillable();
        d3d->DropTexels();
        return refillable;
    };
    ASSERT_TRUE(drop());
    EXPECT_FALSE(d3d->HasTexels());
    // A read-only lock brings the texels back from the file and leaves the texture refillable, so
    // the next drop() succeeds again.
    const cTexture::cImage& read = texture.Lock(true);
    ASSERT_NE(read.bits, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(read.bits, read.bits + texels.size()), texels);
    texture.Unlock();

    ASSERT_TRUE(drop());
    // The file goes only after the copy has been dropped, so the lock has nowhere left to read
    // from. The failed lock is not followed by an Unlock().
    std::remove("Data/Textures/pic.otx");
    EXPECT_EQ(texture.Lock(true).bits, nullptr);
    EXPECT_TRUE(LogHas(log, "Texture file 'pic' cannot be read again."));

    // With the file back, a writing lock can fill the copy once more. After it the file may no
    // longer match the texels, so the copy is the only one and the texture stops being refillable.
    WriteBytes("Data/Textures/pic.otx", OtxBytes(2, 2, 2, 2, texels));
    ASSERT_NE(texture.Lock(false).bits, nullptr);
    texture.Unlock();
    EXPECT_FALSE(drop());
    EXPECT_TRUE(d3d->HasTexels());
}

// A texture whose texels are still its file's (an .otx, a picture) gives its device texture up and
// reads the file again when it is next prepared, to the same texels, with its name, size and users
// kept; one whose texels were written, or whose file no longer fits, keeps what it holds or says so.
TEST_F(cTextureTest, AReleasedTextureReadsItsFileAgainWhenNextPrepared) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 4 * 2 * 4; ++i) {
        texels.push_back(uint8_t(3 + i * 5));
    }
    WriteBytes("Data/Textures/art.otx", OtxBytes(4, 2, 3, 2, texels));
    ASSERT_TRUE(WritePng("two.png", 2, 1, {10, 20, 30, 40, 50, 60, 70, 80}));
    cTexture otx;
    ASSERT_TRUE(otx.LoadOtx("art", "art", cTexture::TYPE_MIPMAPPED, false));
    cTexture picture;
    ASSERT_TRUE(picture.LoadImage("two.png", "picture"));
    // Both loaders have to remember their source: the .otx by its name under Data/Textures, the
    // picture by its path. The same release and return is run on each.
    for (cTexture* texture : {&otx, &picture}) {
        SCOPED_TRACE(texture->GetName().GetText());
        const std::vector<uint8_t> before = DeviceTexels(*texture);
        // Taken before the release because the device log keeps growing; only a rise is checked,
        // not an exact number.
        const int released = int(state->GetLogStartingWith({"ReleaseTexture"}).size());
        ASSERT_TRUE(texture->ReleaseStorage());
        EXPECT_TRUE(texture->IsReleased());
        EXPECT_FALSE(texture->IsPrepared());
        EXPECT_EQ(texture->GetD3DTexture(), nullptr);
        EXPECT_GT(int(state->GetLogStartingWith({"ReleaseTexture"}).size()), released);
        EXPECT_TRUE(texture->ReleaseStorage());  // once released, again is nothing
        texture->Prepare();
        EXPECT_FALSE(texture->IsReleased());
        EXPECT_EQ(DeviceTexels(*texture), before);
        // Its copy may go again once uploaded: the owner can still give it back.
        std::lock_guard<std::mutex> lock(texture->GetD3DTexture()->GetMutex());
        EXPECT_TRUE(texture->GetD3DTexture()->IsRefillable());
    }
    // The content size of 3 inside the 4 wide texture outlives the release and the second reading.
    EXPECT_EQ(otx.GetContentWidth(), 3);

    // Written: the texels are its own, and it stays.
    ASSERT_NE(otx.Lock(false).bits, nullptr);
    otx.Unlock();
    // The writing lock alone is enough to make the release refuse, even though no byte was
    // changed. A refusal returns false and leaves the device texture in place.
    EXPECT_FALSE(otx.ReleaseStorage());
    EXPECT_NE(otx.GetD3DTexture(), nullptr);
    // Nothing was loaded here, so there is no file to read again and the release must refuse
    // although the texels were never written.
    cTexture made;
    made.Create("made", cTexture::FORMAT_ARGB32, 2, 2, cTexture::TYPE_NORMAL, false);
    made.Prepare();
    EXPECT_FALSE(made.ReleaseStorage());

    // A file that changed its size meanwhile is named; the texture comes back empty, not torn.
    cTexture changed;
    ASSERT_TRUE(changed.LoadOtx("art", "changed", cTexture::TYPE_NORMAL, false));
    ASSERT_TRUE(changed.ReleaseStorage());
    // The texture still expects 4x2 and the file now holds 2x2. Its 16 bytes must not be put into
    // the 32 byte storage, so the texture is prepared at its old size with all bytes zero.
    WriteBytes("Data/Textures/art.otx", OtxBytes(2, 2, 2, 2, std::vector<uint8_t>(16, 7)));
    changed.Prepare();
    EXPECT_TRUE(LogHas(log, "Texture file 'art' cannot be read again."));
    EXPECT_EQ(DeviceTexels(changed), std::vector<uint8_t>(texels.size(), 0));
}

TEST_F(cTextureTest, LoadOtxReadsExactTexels) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 3 * 2 * 4; ++i) {
        texels.push_back(uint8_t(i * 10));
    }
    // The texture is 3x2 with a content of 2x1. The largest coordinates point at the last content
    // texel, (content - 1) / size: u is (2 - 1) / 3 and v is (1 - 1) / 2 = 0.
    WriteBytes("Data/Textures/small.otx", OtxBytes(3, 2, 2, 1, texels));
    cTexture texture;
    EXPECT_TRUE(texture.LoadOtx("small", "loaded", cTexture::TYPE_NORMAL, true));
    EXPECT_EQ(texture.GetName(), "loaded");
    EXPECT_EQ(texture.GetWidth(), 3);
    EXPECT_EQ(texture.GetHeight(), 2);
    EXPECT_EQ(texture.GetContentWidth(), 2);
    EXPECT_EQ(texture.GetContentHeight(), 1);
    EXPECT_FLOAT_EQ(texture.GetMaxU(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(texture.GetMaxV(), 0.0f);
    EXPECT_EQ(DeviceTexels(texture), texels);
    EXPECT_FLOAT_EQ(texture.GetPlane(cTexture::CHANNEL_A)[1], 70.0f / 256.0f);  // texel 1, byte 3
    // The planes were filled from the very texels the device holds, so there is nothing to upload
    // and the texture starts clean.
    EXPECT_FALSE(texture.IsDirty());

    cTexture temporary;  // no device: the planes take the same conversion
    EXPECT_TRUE(temporary.LoadOtx("small", "temp", cTexture::TYPE_TEMPORARY, true));
    EXPECT_EQ(temporary.GetD3DTexture(), nullptr);
    EXPECT_FLOAT_EQ(temporary.GetPlane(cTexture::CHANNEL_A)[1], 70.0f / 256.0f);
    EXPECT_FLOAT_EQ(temporary.GetPlane(cTexture::CHANNEL_B)[1], 40.0f / 256.0f);

    // Texels go from the file straight into the storage; a file cut short after its header is
    // still named and gives an empty texture, as its bytes do.
    const std::string whole = OtxBytes(3, 2, 2, 1, texels);
    WriteBytes("Data/Textures/cut.otx", whole.substr(0, whole.size() - 1));
    cTexture cut;
    EXPECT_FALSE(cut.LoadOtx("cut", "cut", cTexture::TYPE_NORMAL, false));
    EXPECT_TRUE(LogHas(log, "Warning: Texture file is ") && LogHas(log, "fewer texel bytes"));
    EXPECT_EQ(cut.GetWidth(), 0);

    cTexture missing;
    // Even a failed load sets the name and type that were asked for; the width of 0 and the return
    // value tell that there are no texels.
    EXPECT_FALSE(missing.LoadOtx("nothing", "missing", cTexture::TYPE_MIPMAPPED, false));
    EXPECT_EQ(missing.GetName(), "missing");
    EXPECT_EQ(missing.GetType(), cTexture::TYPE_MIPMAPPED);
    EXPECT_EQ(missing.GetWidth(), 0);
}

TEST_F(cTextureTest, MalformedTextureFiles) {
    // A 16-byte header followed by 3 * 2 * 4 = 24 texel bytes; the short cases are cut from this
    // string.
    const std::string valid = OtxBytes(3, 2, 2, 1, std::vector<uint8_t>(24, 7));
    // Writes four 32-bit values with the low byte first. The cast to unsigned keeps the shifts
    // well defined for negative sizes: -3 becomes FD FF FF FF.
    auto header = [](int32_t w, int32_t h, int32_t cw, int32_t ch) {
        std::string bytes;
        for (int32_t v : {w, h, cw, ch}) {
            for (int shift = 0; shift < 32; shift += 8) {
                bytes += char((uint32_t(v) >> shift) & 0xFF);
            }
        }
        return bytes;
    };
    // The size is checked before it is multiplied, since 0x7FFFFFFF squared times 4 would
    // overflow, and the byte count is checked before storage is made. Only a bad content size is
    // repaired and not refused: 30 is held to the width of 3 and -5 is raised to 1. An empty last
    // field means that no message is checked.
    const struct {
        const char* what;
        std::string bytes;
        bool loaded;
        int width, height, contentWidth, contentHeight;
        const char* logged;
    } cases[] = {
        {"under 16 bytes", valid.substr(0, 15), false, 0, 0, 0, 0, "shorter than its 16-byte header"},
        {"a texel byte short", valid.substr(0, valid.size() - 1), false, 0, 0, 0, 0, "fewer texel bytes"},
        {"no texels", valid.substr(0, 16), false, 0, 0, 0, 0, "fewer texel bytes"},
        // A bare header that claims the largest size: refused before the 64 MiB it would need.
        {"header of a huge texture", header(4096, 4096, 1, 1), false, 0, 0, 0, 0, "fewer texel bytes"},
        {"negative width", header(-3, 2, 1, 1) + std::string(24, '\7'), false, 0, 0, 0, 0, "size outside"},
        {"zero height", header(3, 0, 1, 1), false, 0, 0, 0, 0, "size outside"},
        {"overflowing size", header(0x7FFFFFFF, 0x7FFFFFFF, 1, 1), false, 0, 0, 0, 0, "size outside"},
        {"above the largest size", header(4097, 1, 1, 1), false, 0, 0, 0, 0, "size outside"},
        {"content beyond size", OtxBytes(3, 2, 30, -5, std::vector<uint8_t>(24, 7)), true, 3, 2, 3, 1, ""},
    };
    for (const auto& c : cases) {
        log.Clear();
        state->ClearLog();
        cTexture texture;
        const bool loaded = texture.LoadOtxBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                 c.bytes.size(), "bad", cTexture::TYPE_MIPMAPPED, false);
        EXPECT_EQ(loaded, c.loaded) << c.what;
        EXPECT_EQ(texture.GetName(), "bad") << c.what;
        EXPECT_EQ(texture.GetType(), cTexture::TYPE_MIPMAPPED) << c.what;
        EXPECT_EQ(texture.GetWidth(), c.width) << c.what;
        EXPECT_EQ(texture.GetHeight(), c.height) << c.what;
        EXPECT_EQ(texture.GetContentWidth(), c.contentWidth) << c.what;
        EXPECT_EQ(texture.GetContentHeight(), c.contentHeight) << c.what;
        if (*c.logged) {
            EXPECT_TRUE(LogHas(log, std::string("Warning: Texture file is ")) && LogHas(log, c.logged))
                << c.what;
        }
        // A refused file must be turned away before the device is asked for anything.
        if (!c.loaded) {
            EXPECT_TRUE(state->GetLogStartingWith({"CreateTexture"}).empty()) << c.what;
        }
    }
}

TEST_F(cTextureTest, LoadImagePadsWithWhite) {
    // The path resolves like every other: backslashes, a folder spelt in another case.
    ASSERT_TRUE(WritePng("Pics/two.png", 2, 1, {10, 20, 30, 40, 50, 60, 70, 80}));
    // The picture lands in the top left corner of a 1024x1024 texture and the rest is opaque
    // white. PNG texels are in R, G, B, A order and the device holds B, G, R, A, so 10, 20, 30, 40
    // is expected as 30, 20, 10, 40.
    cTexture texture;
    ASSERT_TRUE(texture.LoadImage("pics\\two.png", "picture"));
    EXPECT_EQ(texture.GetName(), "picture");
    EXPECT_EQ(texture.GetWidth(), 1024);
    EXPECT_EQ(texture.GetHeight(), 1024);
    EXPECT_EQ(texture.GetType(), cTexture::TYPE_MIPMAPPED);
    EXPECT_EQ(texture.GetContentWidth(), 2);
    EXPECT_EQ(texture.GetContentHeight(), 1);
    EXPECT_FLOAT_EQ(texture.GetMaxU(), 1.0f / 1024.0f);
    const std::vector<uint8_t> texels = DeviceTexels(texture);
    ASSERT_EQ(texels.size(), 1024u * 1024u * 4u);
    // Twelve bytes are three texels: the two of the picture and the first one of the padding
    // beside it.
    const std::vector<uint8_t> firstRow(texels.begin(), texels.begin() + 12);
    EXPECT_EQ(firstRow, (std::vector<uint8_t>{30, 20, 10, 40, 70, 60, 50, 80, 255, 255, 255, 255}));
    EXPECT_EQ(texels[1024 * 4 + 0], 255);  // below the picture
    EXPECT_EQ(texels.back(), 255);

    ASSERT_TRUE(WritePng("big.png", 640, 480, std::vector<uint8_t>(640 * 480 * 4, 9)));
    cTexture big;
    ASSERT_TRUE(big.LoadImage("big.png", "big"));
    EXPECT_EQ(big.GetWidth(), 1024);
    EXPECT_EQ(big.GetHeight(), 1024);
    // As for an .otx, the limit is the last picture texel: (640 - 1) / 1024 across and (480 - 1) /
    // 1024 down.
    EXPECT_FLOAT_EQ(big.GetMaxU(), 639.0f / 1024.0f);
    EXPECT_FLOAT_EQ(big.GetMaxV(), 479.0f / 1024.0f);

    cTexture none;
    EXPECT_FALSE(none.LoadImage("missing.png", "none"));
    // This file exists but cannot be decoded, which must fail in the same way as a missing one.
    WriteBytes("junk.png", "not a picture at all");
    EXPECT_FALSE(none.LoadImage("junk.png", "none"));
}

// A PNG whose header claims a size; the refusal comes before any decoding.
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    // PNG stores its numbers with the high byte first, the reverse of the .otx header above.
    auto be32 = [&bytes](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += char((v >> shift) & 0xFF);
        }
    };
    // The length of the IHDR data: four bytes each for width and height and the five bytes after
    // them.
    be32(13);
    bytes += "IHDR";
    be32(width);
    be32(height);
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one and the header would be too short.
    bytes += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // CRC, not checked
    return bytes;
}

TEST_F(cTextureTest, LoadImageRefusesOversizedPictures) {
    // One side over the limit is enough for a refusal: 640 is above 512, though the height of 4
    // would fit. No device texture is created.
    gDeviceInfo.maxTextureSize = 512;
    ASSERT_TRUE(WritePng("wide.png", 640, 4, std::vector<uint8_t>(640 * 4 * 4, 1)));
    cTexture texture;
    EXPECT_FALSE(texture.LoadImage("wide.png", "wide"));
    EXPECT_TRUE(LogHas(log, "Warning: Picture of 640x4 refused"));
    EXPECT_TRUE(state->GetLogStartingWith({"CreateTexture"}).empty());

    gDeviceInfo.maxTextureSize = 8192;  // within the size limit, above 64 MiB decoded
    log.Clear();
    // At four bytes a texel 5000x5000 needs 100,000,000 bytes, against the 67,108,864 of 64 MiB.
    // The file ends after its header, so the size in the warning can come only from there.
    WriteBytes("huge.png", PngHeader(5000, 5000));
    EXPECT_FALSE(texture.LoadImage("huge.png", "huge"));
    EXPECT_TRUE(LogHas(log, "Warning: Picture of 5000x5000 refused"));
}

}  // namespace
