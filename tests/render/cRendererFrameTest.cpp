// The frame on the recording backend: layer targets and clears, the copy, lights, passes, the
// stride-0 refusal, the statistics, the cull of what lies outside the view and a destroyed layer
// leaving the list.
#include <gtest/gtest.h>

#include <cstring>

#include "RecordingFixture.h"
#include "render/cBody.h"
#include "render/cLayer.h"
#include "render/cLight.h"
#include "render/cMaterial.h"
#include "render/cRectangle.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"

namespace {

using Lines = std::vector<std::string>;

class cRendererFrameTest : public RecordingFixture {
protected:
    // A visible rectangle in a body of the layer, queued as its layer's update would queue it.
    cRectangle* AddRectangle(cLayer& layer, const char* material) {
        cRectangle* rectangle = NEW cRectangle();
        rectangle->SetSize(1, 1);
        rectangle->Invalidate();
        rectangle->SetMaterialByName(0, material);
        cBody* body = layer.AddModel(rectangle);
        bodies.push_back(body);
        return rectangle;
    }
    // The layer's camera 5 units before the origin, so that the models there lie in its view (the
    // renderer leaves out what lies wholly outside it).
    static void ViewTheOrigin(cLayer& layer) { layer.GetView().SetTranslation(cVector(0.0f, 0.0f, 5.0f)); }
    static uint32_t BackBufferReferences() {
        plat::GfxSurface* backBuffer = nullptr;
        gDevice->GetRenderTarget(0, &backBuffer);
        return backBuffer->Release();
    }
    void TearDown() override {
        for (cBody* body : bodies) {
            delete body;
        }
        RecordingFixture::TearDown();
    }
    std::vector<cBody*> bodies;
};

TEST_F(cRendererFrameTest, InvisibleLayerStillCopiesAndKeepsTheBackBuffer) {
    ASSERT_TRUE(Start(320, 240, true));
    cTexture* texture = renderer->GetResourceManager()->CreateTexture("rt", 64, 64, cTexture::FORMAT_ARGB32,
                                                                      cTexture::TYPE_RENDER_TARGET, false);
    cLayer layer;
    layer.SetTarget(texture);
    layer.SetVisible(false);
    renderer->AddLayer(&layer);
    const uint32_t referencesBefore = BackBufferReferences();
    for (int frame = 0; frame < 3; ++frame) {
        state->ClearLog();
        renderer->RenderFrame(0.02f);
        Lines log = state->GetLogStartingWith({"StretchRect", "Clear", "SetRenderTarget", "Present"});
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[2].rfind("StretchRect(backbuffer, ", 0), 0u) << log[2];
        EXPECT_EQ(log[3], "Present()");
    }
    // The back buffer keeps its references (the device's and the renderer's) over three copies.
    EXPECT_EQ(BackBufferReferences(), referencesBefore);
    renderer->RemoveLayer(&layer);
}

// A layer drawing into its own target leaves that surface current at the end of the frame; the
// next frame's back buffer takes its place and its reference goes back, so a reset still goes.
TEST_F(cRendererFrameTest, ADrawTargetGivesItsSurfaceBackAndTheDeviceStillResets) {
    ASSERT_TRUE(Start(320, 240, true));
    cTexture* texture = renderer->GetResourceManager()->CreateTexture("rt", 64, 64, cTexture::FORMAT_ARGB32,
                                                                      cTexture::TYPE_RENDER_TARGET, false);
    cLayer layer;
    layer.SetDrawTarget(texture);
    renderer->AddLayer(&layer);
    for (int frame = 0; frame < 3; ++frame) {
        renderer->RenderFrame(0.02f);
    }
    plat::GfxTexture* device = texture->GetD3DTexture();
    ASSERT_NE(device, nullptr);
    device->AddRef();
    EXPECT_EQ(device->Release(), 2u) << "the texture's own and the current target's";
    state->cooperativeLevelResults = {plat::GFX_ERR_DEVICE_NOT_RESET, plat::GFX_ERR_DEVICE_NOT_RESET};
    log.Clear();
    renderer->RenderFrame(0.02f);
    renderer->RenderFrame(0.02f);
    const std::string R = "Renderer[RENDERER]: ";
    EXPECT_EQ(LinesOf(R), (Lines{R + "Device lost (and tries to reset).", R + "Device tries to reset...",
                                 R + "0", R + "Device reset."}));
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("References remained"), std::string::npos) << line;
    }
    renderer->RemoveLayer(&layer);
}

TEST_F(cRendererFrameTest, LightsOfTheList) {
    ASSERT_TRUE(Start(320, 240, true));
    cLayer layer;
    renderer->AddLayer(&layer);
    renderer->RenderFrame(0.02f);
    EXPECT_TRUE(state->GetLogStartingWith({"SetLight", "LightEnable"}).empty());  // no list

    cLight lights[3];
    lights[0].SetPoint(1, 2, 3, 0xFF00FF00, 2, 10);
    lights[1].SetPoint(0, 0, 0, 0xFFFFFFFF, 1, 0);
    lights[2].SetPoint(0, 0, 0, 0xFFFFFFFF, 1, -5);
    cArray<cLight*> list;
    for (cLight& light : lights) {
        list.Add(&light);
    }
    layer.SetLights(&list);
    state->ClearLog();
    renderer->RenderFrame(0.02f);
    Lines log = state->GetLogStartingWith({"SetLight", "LightEnable"});
    ASSERT_EQ(log.size(), 11u);
    EXPECT_NE(log[0].find("POINT, diffuse (0 1 0 1)"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("range 300, attenuation (1 0 0.01)"), std::string::npos) << log[0];
    EXPECT_NE(log[2].find("attenuation (1 0 50000)"), std::string::npos) << log[2];
    EXPECT_NE(log[4].find("attenuation (1 0 50000)"), std::string::npos) << log[4];
    for (int slot = 3; slot < 8; ++slot) {
        EXPECT_EQ(log[size_t(3 + slot)], "LightEnable(" + std::to_string(slot) + ", 0)");
    }
    renderer->RemoveLayer(&layer);
}

TEST_F(cRendererFrameTest, PassesStatisticsAndOneDrawPerQueuedGroup) {
    ASSERT_TRUE(Start(320, 240, true));
    cLayer first;
    cLayer second;
    second.SetKey(2000);
    renderer->AddLayer(&second);
    renderer->AddLayer(&first);
    EXPECT_EQ(renderer->GetLayer(0), &first);
    ViewTheOrigin(first);
    first.EnableBodyUpdate();
    AddRectangle(first, "SYSTEM/blended");
    AddRectangle(first, "SYSTEM/default");
    AddRectangle(first, "SYSTEM/blendedgui");  // interface: never by material
    AddRectangle(first, "SYSTEM/xadditive");   // two-sided
    cMaterial* odd = renderer->GetResourceManager()->CreateMaterial("TEST/odd");
    odd->GetRenderStates().alphaBlend = 2;  // neither pass draws it
    AddRectangle(first, "TEST/odd");
    second.AddBody(first.GetBody(1));  // the same model in both layers: drawn once
    state->ClearLog();
    renderer->RenderFrame(0.02f);
    Lines log = state->GetLogStartingWith({"DrawIndexed", "SetRenderState(CULLMODE"});
    EXPECT_EQ(
        log,
        (Lines{"SetRenderState(CULLMODE, 3)", "DrawIndexedPrimitiveUP(TRIANGLELIST, 0, 4, 2, INDEX16, 24)",
               "DrawIndexedPrimitiveUP(TRIANGLELIST, 0, 4, 2, INDEX16, 24)", "SetRenderState(CULLMODE, 2)",
               "DrawIndexedPrimitiveUP(TRIANGLELIST, 0, 4, 2, INDEX16, 24)", "SetRenderState(CULLMODE, 3)",
               "DrawIndexedPrimitiveUP(TRIANGLELIST, 0, 4, 2, INDEX16, 24)",
               // the second layer: nothing queued is left, the two-sided switch stays
               "SetRenderState(CULLMODE, 3)", "SetRenderState(CULLMODE, 2)", "SetRenderState(CULLMODE, 3)"}));
    const cRenderer::cStatistics& statistics = renderer->GetStatistics();
    EXPECT_EQ(statistics.drawCalls, 4);
    EXPECT_EQ(statistics.indices, 24);
    EXPECT_EQ(statistics.triangles, 8);
    EXPECT_EQ(statistics.vertices, 16);
    EXPECT_EQ(statistics.materials, 3);
    EXPECT_EQ(statistics.bufferDrawCalls, 0);
    renderer->RemoveLayer(&first);
    renderer->RemoveLayer(&second);
    second.ClearBodies();
}

// A closed surface drawn opaque with a two-sided material hides its back faces behind its front
// faces: only the front faces are drawn; a vertex alpha of 0xFE (a fade to the colour the model
// has) counts as opaque. A surface that is open, faded, mirrored or added onto what lies under it
// still draws both.
TEST_F(cRendererFrameTest, ClosedOpaqueSurfacesDrawOnlyTheirFrontFaces) {
    struct cSurface : cRectangle {
        void Mark(bool closed, uint8_t alpha) {
            Build();
            GetGroup(0)->closed = closed;
            opaqueVertices = alpha == 0xFF;
            nearlyOpaqueVertices = alpha >= 0xFE;
        }
    };
    ASSERT_TRUE(Start(320, 240, true));
    cMatrix mirrored;
    mirrored.m[0] = -1.0f;
    const struct {
        const char* what;
        const char* material;
        bool closed;
        uint8_t alpha;
        bool mirror;
        int backDraws;
    } cases[] = {
        {"closed and opaque", "SYSTEM/blendedlighted", true, 0xFF, false, 0},
        {"closed, faded to its own colour (0xFE)", "SYSTEM/blendedlightedbright", true, 0xFE, false, 0},
        {"open", "SYSTEM/blendedlighted", false, 0xFF, false, 1},
        {"faded", "SYSTEM/blendedlighted", true, 0xFD, false, 1},
        {"mirrored", "SYSTEM/blendedlighted", true, 0xFF, true, 1},
        {"added onto what lies under it", "SYSTEM/xadditive", true, 0xFF, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cLayer layer;
        ViewTheOrigin(layer);
        renderer->AddLayer(&layer);
        layer.EnableBodyUpdate();
        cSurface* surface = NEW cSurface();
        surface->SetSize(1, 1);
        surface->SetMaterialByName(0, c.material);
        if (c.mirror) {
            surface->SetLocalMatrix(mirrored);
        }
        surface->Mark(c.closed, c.alpha);
        bodies.push_back(layer.AddModel(surface));
        state->ClearLog();
        renderer->RenderFrame(0.02f);
        int draws[2] = {0, 0};  // under culling of front (clockwise) faces, of back faces
        int culled = 0;
        for (const std::string& line :
             state->GetLogStartingWith({"DrawIndexed", "SetRenderState(CULLMODE"})) {
            if (line.compare(0, 4, "Draw") == 0) {
                ++draws[culled];
            } else {
                culled = line == "SetRenderState(CULLMODE, 2)" ? 0 : 1;
            }
        }
        EXPECT_EQ(draws[0], c.backDraws);
        EXPECT_EQ(draws[1], 1);
        renderer->RemoveLayer(&layer);
    }
}

// Layers under a picture that hides the whole window (SetCoveredBelow) draw nothing: not their
// groups, queued before the frame, which no later layer takes up either, nor the copy into their
// target; once uncovered they draw again.
TEST_F(cRendererFrameTest, LayersUnderACoveringPictureDrawAndCopyNothing) {
    ASSERT_TRUE(Start(320, 240, true));
    cTexture* texture = renderer->GetResourceManager()->CreateTexture("rt", 64, 64, cTexture::FORMAT_ARGB32,
                                                                      cTexture::TYPE_RENDER_TARGET, false);
    cLayer under;
    under.SetTarget(texture);
    ViewTheOrigin(under);
    cLayer over;
    over.SetKey(2000);
    renderer->AddLayer(&under);
    renderer->AddLayer(&over);
    AddRectangle(under, "SYSTEM/default");
    const cMatrix identity;
    for (const int covered : {2000, 0}) {
        SCOPED_TRACE(covered);
        renderer->SetCoveredBelow(covered);
        under.GetBody(0)->UpdateTransform(identity, true);  // queued as the world queues its groups
        state->ClearLog();
        renderer->RenderFrame(0.02f);
        const size_t expected = covered ? 0u : 1u;
        EXPECT_EQ(state->GetLogStartingWith({"DrawIndexed"}).size(), expected);
        EXPECT_EQ(state->GetLogStartingWith({"StretchRect"}).size(), expected);
        EXPECT_EQ(renderer->GetStatistics().drawCalls, int(expected));
    }
    renderer->RemoveLayer(&under);
    renderer->RemoveLayer(&over);
}

TEST_F(cRendererFrameTest, StrideZeroModelIsRefusedOnce) {
    ASSERT_TRUE(Start(320, 240, true));
    cLayer layer;
    layer.SetTreeOrder(true);
    layer.EnableBodyUpdate();
    renderer->AddLayer(&layer);
    cRectangle* rectangle = AddRectangle(layer, "SYSTEM/default");
    renderer->RenderFrame(0.02f);   // built as format 1
    rectangle->SetVertexFormat(2);  // holds no vertices
    log.Clear();
    state->ClearLog();
    renderer->RenderFrame(0.02f);
    renderer->RenderFrame(0.02f);
    EXPECT_TRUE(state->GetLogStartingWith({"DrawIndexed"}).empty());
    EXPECT_EQ(LinesOf("Renderer[RENDERER]: Warning: A model of vertex format 2 has no vertex stride").size(),
              1u);
    EXPECT_FALSE(rectangle->GetGroup(0)->queued);
    rectangle->SetVertexFormat(1);
    renderer->RemoveLayer(&layer);
}

TEST_F(cRendererFrameTest, DestroyedLayerLeavesTheList) {
    ASSERT_TRUE(Start(320, 240, true));
    cLayer* layer = NEW cLayer();
    renderer->AddLayer(layer);
    delete layer;  // its owner forgot to remove it
    EXPECT_EQ(renderer->GetLayerCount(), 0);
    renderer->RenderFrame(0.02f);
}

TEST_F(cRendererFrameTest, TreeOrderSkipsHiddenAndBusySubtreesWithWireframeAndScissor) {
    ASSERT_TRUE(Start(320, 240, true));
    cLayer layer;
    layer.SetOrthographic(1600, 1200, 0, 0);
    layer.SetTreeOrder(true);
    layer.EnableBodyUpdate();
    renderer->AddLayer(&layer);
    cRectangle* shown = AddRectangle(layer, "SYSTEM/blendedgui");
    shown->SetClipSize(400, 300);
    bodies.back()->SetPosition(800, 600, 0);
    bodies.back()->SetSolidInWireframe(true);
    AddRectangle(layer, "SYSTEM/blendedgui");
    bodies.back()->SetBusy(true);
    AddRectangle(layer, "SYSTEM/blendedgui");
    bodies.back()->SetVisible(false);
    renderer->SetWireframe(true);
    state->ClearLog();
    renderer->RenderFrame(0.02f);
    EXPECT_EQ(state->GetLogStartingWith({"DrawIndexed", "SetScissorRect", "SetRenderState(FILLMODE"}),
              (Lines{"SetRenderState(FILLMODE, 3)", "SetScissorRect(160, 120, 240, 180)",
                     "DrawIndexedPrimitiveUP(TRIANGLELIST, 0, 4, 2, INDEX16, 24)"}));
    EXPECT_EQ(renderer->GetStatistics().bodies, 1);
    renderer->RemoveLayer(&layer);
}

}  // namespace

namespace {

TEST_F(cRendererFrameTest, TargetSwitchesClearsAndFog) {
    ASSERT_TRUE(Start(320, 240, true));
    cTexture* texture = renderer->GetResourceManager()->CreateTexture("rt", 64, 64, cTexture::FORMAT_ARGB32,
                                                                      cTexture::TYPE_RENDER_TARGET, false);
    cLayer into;  // draws into the texture itself
    into.SetKey(1);
    into.SetDrawTarget(texture);
    into.SetLinearFog(2, 8, 0xFF102030);
    cLayer back;  // back to the back buffer, cleared to its colour
    back.SetKey(2);
    back.SetClearColor(0xFF0000FF);
    back.SetExponentialFog(0.5f, 0xFFFFFFFF);
    cLayer same;  // on the same target: depth only, no colour given
    same.SetKey(3);
    cLayer coloured;  // on the same target with a colour
    coloured.SetKey(4);
    coloured.SetClearColor(0xFF00FF00);
    for (cLayer* layer : {&coloured, &same, &back, &into}) {
        renderer->AddLayer(layer);
    }
    state->ClearLog();
    renderer->RenderFrame(0.02f);
    Lines log = state->GetLogStartingWith({"Clear", "SetRenderTarget", "SetRenderState(FOG"});
    const std::string target = log[2].substr(std::string("SetRenderTarget(0, ").size());
    EXPECT_EQ(log, (Lines{"SetRenderTarget(0, backbuffer)", "Clear(TARGET|ZBUFFER, 0xFF000000, 1, 0)",
                          // into the texture
                          "SetRenderTarget(0, " + target, "Clear(TARGET|ZBUFFER, 0x00000000, 1, 0)",
                          "SetRenderState(FOGENABLE, 1)", "SetRenderState(FOGSTART, 1073741824)",
                          "SetRenderState(FOGEND, 1090519040)", "SetRenderState(FOGCOLOR, 4279246896)",
                          "SetRenderState(FOGTABLEMODE, 3)",
                          // back
                          "SetRenderTarget(0, backbuffer)", "Clear(TARGET|ZBUFFER, 0xFF0000FF, 1, 0)",
                          "SetRenderState(FOGENABLE, 1)", "SetRenderState(FOGDENSITY, 1056964608)",
                          "SetRenderState(FOGCOLOR, 4294967295)", "SetRenderState(FOGTABLEMODE, 1)",
                          // same, then coloured
                          "Clear(ZBUFFER, 0x00000000, 1, 0)", "SetRenderState(FOGENABLE, 0)",
                          "Clear(ZBUFFER, 0x00000000, 1, 0)", "Clear(TARGET, 0xFF00FF00, 1, 0)",
                          "SetRenderState(FOGENABLE, 0)"}));
    EXPECT_TRUE(renderer->HasDevice());
    for (cLayer* layer : {&coloured, &same, &back, &into}) {
        renderer->RemoveLayer(layer);
    }
}

// A model wholly outside the layer's view is consumed as if drawn, before any of its states reaches
// the device: no world matrix, material or draw of it. Moved back into the view, or its vertices
// rewritten into it, it is drawn again; a layer drawing into a texture keeps every model.
TEST_F(cRendererFrameTest, ModelsWhollyOutsideTheViewAreConsumedUnsent) {
    ASSERT_TRUE(Start(320, 240, true));
    cLayer layer;
    ViewTheOrigin(layer);
    layer.EnableBodyUpdate();
    renderer->AddLayer(&layer);
    AddRectangle(layer, "SYSTEM/default");
    cRectangle* away = AddRectangle(layer, "SYSTEM/blended");
    cBody* awayBody = bodies.back();
    const struct {
        const char* what;
        void (*place)(cBody&, cRectangle&);
        size_t draws;
    } steps[] = {
        {"far to the left", [](cBody& b, cRectangle&) { b.SetPosition(-100, 0, 0); }, 1},
        {"moved back", [](cBody& b, cRectangle&) { b.SetPosition(0, 0, 0); }, 2},
        {"behind the camera", [](cBody& b, cRectangle&) { b.SetPosition(0, 0, -10); }, 1},
        {"its vertices rewritten in front of it",
         [](cBody&, cRectangle& r) {
             for (int i = 0; i < r.GetVertexCount(); ++i) {
                 float z = 10.0f;
                 std::memcpy(r.GetVertexData() + i * r.GetStride() + 8, &z, sizeof z);
             }
         },
         2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.place(*awayBody, *away);
        state->ClearLog();
        renderer->RenderFrame(0.02f);
        EXPECT_EQ(state->GetLogStartingWith({"DrawIndexed"}).size(), step.draws);
        EXPECT_EQ(state->GetLogStartingWith({"SetTransform(WORLD"}).size(), step.draws);
        // Only the blended rectangle turns blending on.
        EXPECT_EQ(state->GetLogStartingWith({"SetRenderState(ALPHABLENDENABLE, 1)"}).size(), step.draws - 1);
        EXPECT_FALSE(away->GetGroup(0)->queued);
        EXPECT_EQ(renderer->GetStatistics().drawCalls, int(step.draws));
    }
    awayBody->SetPosition(-100, 0, -10);
    cTexture* texture = renderer->GetResourceManager()->CreateTexture("rt", 64, 64, cTexture::FORMAT_ARGB32,
                                                                      cTexture::TYPE_RENDER_TARGET, false);
    layer.SetDrawTarget(texture);
    state->ClearLog();
    renderer->RenderFrame(0.02f);
    EXPECT_EQ(state->GetLogStartingWith({"DrawIndexed"}).size(), 2u);
    renderer->RemoveLayer(&layer);
}

TEST_F(cRendererFrameTest, BillboardTakesTheInverseViewWithRollFirst) {
    ASSERT_TRUE(Start(320, 240, true));
    cLayer layer;
    layer.EnableBodyUpdate();
    layer.GetView().RotateZ(0.5f);
    layer.GetView().m[12] = 3;
    renderer->AddLayer(&layer);
    cRectangle* sprite = AddRectangle(layer, "SYSTEM/default");
    bodies.back()->SetPosition(1, 2, 3);
    sprite->SetBillboard(true);
    sprite->SetBillboardRoll(0.25f);
    renderer->RenderFrame(0.02f);
    cMatrix inverse;
    inverse.Invert(layer.GetView());
    cMatrix roll;
    roll.RotateZ(0.25f);
    cMatrix expected;
    expected.Multiply(roll, inverse);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(sprite->GetWorldMatrix().m[i], expected.m[i], 1e-6f) << i;
    }
    EXPECT_EQ(sprite->GetWorldMatrix().GetTranslation().x, 1.0f);
    EXPECT_EQ(sprite->GetWorldMatrix().GetTranslation().z, 3.0f);
    renderer->RemoveLayer(&layer);
}

}  // namespace

namespace {

TEST_F(cRendererFrameTest, ScissorFromInterfaceUnits) {
    ASSERT_TRUE(Start(320, 240, true));  // 1600 x 1200 interface units
    struct Case {
        float x, y, width, height;
        Lines calls;
    };
    const Case cases[] = {
        {0, 0, 1600, 1200, {"SetRenderState(SCISSORTESTENABLE, 1)", "SetScissorRect(0, 0, 320, 240)"}},
        {400, 300, 200, 100, {"SetScissorRect(80, 60, 120, 80)"}},
        {10, 10, 0, 0, {"SetRenderState(SCISSORTESTENABLE, 0)"}},
        {10, 10, 0, 0, {}},
    };
    cRectangle rectangle;
    for (const Case& c : cases) {
        cMatrix world;
        world.SetTranslation(cVector(c.x, c.y, 0));
        rectangle.SetWorldMatrix(world);
        rectangle.SetClipSize(c.width, c.height);
        state->ClearLog();
        renderer->DrawModel(&rectangle, -1);
        EXPECT_EQ(state->GetLogStartingWith({"SetScissorRect", "SetRenderState(SCISSOR"}), c.calls) << c.x;
    }
}

}  // namespace
