// cParticleSystem: a model rebuilt from an array of particles, each one textured, coloured quad
// facing the camera. Subclasses add motion, colour curves and drifting grains.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cBox.h"
#include "base/cRandom.h"
#include "base/cVector.h"
#include "render/cModel.h"
#include "scene/cParticle.h"

class cParticleSystem : public cModel {
public:
    static constexpr uint32_t INITIAL_SEED = 0xEA38A250u;

    cParticleSystem();

    void Build() override;
    void UpdateTransform(const cMatrix& parentWorld, bool flagGroups) override;
    // n is taken as an unsigned 16-bit count; records past the old count are reset.
    virtual void SetParticleCount(int n);
    virtual void ResetParticles(int first, int end);

    // The slot for the next particle, or -1 when the system holds no particles.
    int FindFreeParticle();
    // Facing axes from a camera matrix.
    void SetViewMatrix(const cMatrix& camera);
    // Fixed facing axes; zero vectors give the defaults.
    void SetFacing(const cVector& normal, const cVector& up);
    void SetBox(const cBox& box);  // both the local and the world box
    void SetFourFrames();
    void ResetFrame();
    void SetFrame(int value) { frame = value; }
    void SetFramesPerRow(int value) { framesPerRow = value; }
    void SetWorldSpace(bool value) { worldSpace = value ? 1 : 0; }
    bool IsWorldSpace() const { return worldSpace != 0; }

    cArray<cParticle>& GetParticles() { return particles; }
    cParticle& GetTemplate() { return templateParticle; }
    int GetParticleCount() const { return particles.GetCount(); }
    int GetLiveCount() const { return liveCount; }
    int GetCursor() const { return cursor; }
    void SetCursor(int value) { cursor = value; }  // where FindFreeParticle looks first
    const cVector& GetNormal() const { return normal; }
    const cVector& GetUp() const { return up; }
    const cVector& GetRight() const { return right; }
    const cBox& GetLocalBox() const { return localBox; }
    const cBox& GetWorldBox() const { return worldBox; }
    cRandom& GetRandom() { return random; }

protected:
    // Frames per row, below 1 counted as 1.
    int RowFrames() const { return framesPerRow < 1 ? 1 : framesPerRow; }
    // Zeroes the fresh records of [first, end) so no undefined byte is ever read.
    void ClearRecords(int first, int end);

    int frame;  // -1: every quad shows the whole texture
    int framesPerRow;
    uint8_t worldSpace;
    cArray<cParticle> particles;
    int liveCount;
    int cursor;
    cVector normal;
    cVector up;
    cVector right;
    cRandom random;
    cBox localBox;
    cBox worldBox;
    cParticle templateParticle;
};
