// SoundFixture: a sound manager on the manual backend in a fresh working folder whose Data/Audio
// the test fills with tones; the log captured; helpers to step frames as the engine would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "platform/SoundDevice.h"
#include "platform/TempFolder.h"
#include "sound/OggTone.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundData.h"
#include "sound/cSoundManager.h"

class SoundFixture : public ::testing::Test {
protected:
    SoundFixture() : manager(NEW cSoundManager(plat::SoundBackend::MANUAL)) {
        manager->SetEffectsVolume(1.0f);
        manager->SetMusicVolume(1.0f / cSoundManager::MUSIC_SCALE);
    }
    ~SoundFixture() override { delete manager; }

    // Data/Audio/<name>.ogg holding the samples; returns what the decoder gives back for them.
    std::vector<int16_t> Sound(const std::string& name, const std::vector<int16_t>& pcm, int channels) {
        WriteSound(work.Path(), name, EncodeOgg(pcm, channels));
        return Decoded(name);
    }
    // A mono tone of exactly bytes bytes.
    std::vector<int16_t> Effect(const std::string& name, int bytes, double hz = 441.0) {
        return Sound(name, MakeTone(bytes / 2, 1, hz), 1);
    }
    std::vector<int16_t> Decoded(const std::string& name) {
        FILE* file = std::fopen((work.Path() + "/Data/Audio/" + name + ".ogg").c_str(), "rb");
        cSoundData* data = file ? cSoundData::Decode(cString(name.c_str()), file, cString()) : nullptr;
        std::vector<int16_t> pcm;
        if (data != nullptr) {
            pcm.resize(static_cast<size_t>(data->GetSize() / 2));
            std::memcpy(pcm.data(), data->GetSamples(), static_cast<size_t>(data->GetSize()));
            delete data;
        }
        return pcm;
    }

    // Mixes frames (interleaved stereo out).
    std::vector<int16_t> Mix(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        manager->GetDevice()->Mix(out.data(), frames);
        return out;
    }
    // Engine frames of 1/60 s: Update, then 735 mixed frames; the mixed output appended to out.
    void Frames(int count, std::vector<int16_t>* out = nullptr, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; i++) {
            manager->Update(dt);
            const std::vector<int16_t> mixed = Mix(735);
            if (out != nullptr) {
                out->insert(out->end(), mixed.begin(), mixed.end());
            }
        }
    }
    // The bytes of a channel's whole buffer.
    static std::vector<uint8_t> BufferBytes(cSoundChannel* channel) {
        plat::SoundBuffer* buffer = channel->GetBuffer();
        void *first = nullptr, *second = nullptr;
        int firstBytes = 0, secondBytes = 0;
        buffer->Lock(0, buffer->GetSize(), &first, &firstBytes, &second, &secondBytes);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + firstBytes);
        buffer->Unlock(first, firstBytes, second, secondBytes);
        return bytes;
    }
    // Open file descriptors of this process.
    static int OpenFiles() {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            count++;
        }
        return count;
    }

    TempFolder work{true};
    LogCapture log;
    cSoundManager* manager;
};
