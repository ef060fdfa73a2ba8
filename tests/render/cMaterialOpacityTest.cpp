// Whether a material draws every fragment opaque, from its blend and alpha test, the alpha of its
// colours and textures and its stages; and a texture's opacity as last written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "render/RenderFixture.h"
#include "render/cMaterial.h"

namespace {

using cMaterialOpacityTest = RenderFixture;

// A 2 x 2 texture of one ARGB value, with one texel's alpha as given.
void Fill(cTexture& texture, uint32_t argb, uint8_t oneAlpha) {
    cTexture::cImage& image = texture.Lock(false);
    ASSERT_NE(image.bits, nullptr);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            std::memcpy(image.bits + y * image.pitch + x * 4, &argb, 4);
        }
    }
    image.bits[image.pitch + 7] = oneAlpha;
    texture.Unlock();
}

TEST_F(cMaterialOpacityTest, ATexturesOpacityFollowsWhatWasLastWritten) {
    cTexture texture;
    texture.Create("t", cTexture::FORMAT_ARGB32, 2, 2, cTexture::TYPE_NORMAL, false);
    EXPECT_FALSE(texture.IsOpaque());  // nothing written yet
    Fill(texture, 0xFF102030u, 0xFF);
    EXPECT_TRUE(texture.IsOpaque());
    Fill(texture, 0xFF102030u, 0xFE);
    EXPECT_FALSE(texture.IsOpaque());
    Fill(texture, 0xFF102030u, 0xFF);
    texture.Lock(true);  // a read changes nothing
    texture.Unlock();
    EXPECT_TRUE(texture.IsOpaque());

    cTexture plain;  // no alpha to read
    plain.Create("x", cTexture::FORMAT_X8R8G8B8, 2, 2, cTexture::TYPE_NORMAL, false);
    EXPECT_TRUE(plain.IsOpaque());
}

// A palette of 4 x 4 texels whose texel (2, 1) is translucent: a bilinear sample reads the two
// texels nearest to it each way, clamped at the edges or wrapped around them.
TEST_F(cMaterialOpacityTest, OpacityAtAPointIsThatOfTheTexelsItsSampleReads) {
    cTexture palette;
    palette.Create("p", cTexture::FORMAT_ARGB32, 4, 4, cTexture::TYPE_NORMAL, false);
    cTexture::cImage& image = palette.Lock(false);
    ASSERT_NE(image.bits, nullptr);
    for (int y = 0; y < 4; ++y) {
        std::memset(image.bits + y * image.pitch, 0xFF, 16);
    }
    image.bits[image.pitch + 2 * 4 + 3] = 0x50;
    palette.Unlock();
    EXPECT_FALSE(palette.IsOpaque());
    const struct {
        float u, v;
        bool opaque;
    } cases[] = {
        {0.625f, 0.375f, false},  // the translucent texel's centre
        {0.125f, 0.125f, true},   // a texel's centre two away
        {0.5f, 0.5f, false},      // between it and three others
        {0.375f, 0.625f, true},   // between four opaque ones, touching its corner only
        {0.875f, 0.875f, true},   // a corner texel, clamped or wrapped, far from it
        {0.8f, 0.375f, false},    // reads the texel next to it
        {NAN, 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.u << ", " << c.v);
        EXPECT_EQ(palette.IsOpaqueAt(c.u, c.v), c.opaque);
    }
    palette.Lock(false).bits[image.pitch + 2 * 4 + 3] = 0xFF;  // written again: opaque everywhere
    palette.Unlock();
    EXPECT_TRUE(palette.IsOpaque());
    EXPECT_TRUE(palette.IsOpaqueAt(0.625f, 0.375f));
}

TEST_F(cMaterialOpacityTest, DrawsOpaqueOnlyWhereNothingUnderItShows) {
    cTexture opaque;
    opaque.Create("o", cTexture::FORMAT_ARGB32, 2, 2, cTexture::TYPE_NORMAL, false);
    Fill(opaque, 0xFFFFFFFFu, 0xFF);
    cTexture holed;
    holed.Create("h", cTexture::FORMAT_ARGB32, 2, 2, cTexture::TYPE_NORMAL, false);
    Fill(holed, 0xFFFFFFFFu, 0x00);
    // The game's lit models: blended with z write, alpha tested, lit by the vertex colours.
    auto lit = [](cMaterial& m) {
        m.GetRenderStates().alphaBlend = 1;
        m.GetRenderStates().alphaReference = 0x40;
        m.GetRenderStates().lighting = 1;
        m.GetColors().diffuse = 0xFFFFFFFFu;
    };
    const struct {
        const char* what;
        std::function<void(cMaterial&)> set;
        const cTexture* stage0;
        const cTexture* stage1;
        bool opaqueVertices;
        bool opaque;
    } cases[] = {
        {"lit, opaque texture and vertices", lit, &opaque, nullptr, true, true},
        {"lit, no texture", lit, nullptr, nullptr, true, true},
        {"lit, a texel cut by the alpha test", lit, &holed, nullptr, true, false},
        {"lit, fading vertices", lit, &opaque, nullptr, false, false},
        {"lit by a translucent material colour",
         [&](cMaterial& m) {
             lit(m);
             m.GetColors().diffuse = 0x80FFFFFFu;
         },
         &opaque, nullptr, true, false},
        {"lit by an opaque material colour, vertices aside",
         [&](cMaterial& m) {
             lit(m);
             m.GetColors().diffuse = 0xFF808080u;
         },
         &opaque, nullptr, false, true},
        {"added onto what lies under it",
         [&](cMaterial& m) {
             lit(m);
             m.GetRenderStates().destinationBlend = plat::GFX_BLEND_ONE;
         },
         &opaque, nullptr, true, false},
        {"no blend, no alpha test: alpha goes nowhere",
         [](cMaterial& m) { m.GetRenderStates().alphaTest = 0; }, &holed, nullptr, false, true},
        {"no blend, alpha tested", [](cMaterial&) {}, &holed, nullptr, true, false},
        {"alpha from a translucent texture factor",
         [&](cMaterial& m) {
             lit(m);
             m.GetStageState(0)->alphaArg2 = plat::GFX_TA_TFACTOR;
             m.GetRenderStates().textureFactor = int32_t(0x80FFFFFFu);
         },
         &opaque, nullptr, true, false},
        {"a second stage modulating a holed texture", lit, &opaque, &holed, true, false},
        {"a second stage keeping the first's alpha",
         [&](cMaterial& m) {
             lit(m);
             m.GetStageState(1)->alphaOp = plat::GFX_TOP_SELECTARG1;
             m.GetStageState(1)->alphaArg1 = plat::GFX_TA_CURRENT;
         },
         &opaque, &holed, true, true},
        {"an alpha operation of its own",
         [&](cMaterial& m) {
             lit(m);
             m.GetStageState(0)->alphaOp = plat::GFX_TOP_ADDSIGNED;
         },
         &opaque, nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cMaterial material;
        c.set(material);
        cMaterial::eStageTexels texels[3] = {};
        for (int stage = 0; stage < 2; ++stage) {
            const cTexture* texture = stage == 0 ? c.stage0 : c.stage1;
            if (texture != nullptr) {
                texels[stage] =
                    texture->IsOpaque() ? cMaterial::TEXELS_OPAQUE : cMaterial::TEXELS_TRANSLUCENT;
            }
        }
        EXPECT_EQ(material.DrawsOpaque(texels, 3, c.opaqueVertices), c.opaque);
    }
}

}  // namespace
