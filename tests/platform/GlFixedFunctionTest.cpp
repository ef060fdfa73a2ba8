// smoke
#include <gtest/gtest.h>

#include "platform/GlHarness.h"

using namespace plat;

// Draws two triangles of one colour with lighting off and stage 0 selecting the diffuse colour,
// then expects a pixel inside them to hold the vertex colour unchanged.
TEST(GlFixedFunctionSmoke, Draws) {
    GlHarness gl(8, 8);
    ASSERT_TRUE(gl.IsReady()) << gl.GetError();
    GlFixedFunction fixed;
    GlFixedFunctionState& s = fixed.GetState();
    ASSERT_EQ(s.SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE), GFX_OK);
    s.SetRenderState(GFX_RS_LIGHTING, 0);
    s.SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    s.SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    s.SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
    struct V {
        float x, y, z;
        // Packed with alpha in the top byte, then red, green and blue, while the pixel read back
        // lists red first and alpha last.
        uint32_t c;
    } v[4] = {{-2, 2, 0.5f, 0xFF20C040},
              {2, 2, 0.5f, 0xFF20C040},
              {2, -2, 0.5f, 0xFF20C040},
              {-2, -2, 0.5f, 0xFF20C040}};
    gl.Clear(0);
    ASSERT_TRUE(gl.Draw(fixed, v, 4, {0, 1, 2, 0, 2, 3})) << fixed.GetCache().GetLastError();
    auto p = gl.Pixel(4, 4);
    EXPECT_EQ(p, (std::vector<uint8_t>{0x20, 0xC0, 0x40, 0xFF}));
}
