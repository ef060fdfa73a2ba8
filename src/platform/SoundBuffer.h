// SoundBuffer: one ring buffer of 16-bit PCM at 44,100 Hz (1 or 2 channels) that the device's
// mixer plays: a play cursor in bytes, a playing bit, volume in hundredths of a decibel, pan and
// frequency. The owner writes into the buffer's own memory between Lock and Unlock. Every call
// holds the device lock, so the mixer thread never sees a setting half changed; the bytes the
// owner writes between Lock and Unlock are its own business (it writes the half the cursor left).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace plat {

class SoundDevice;

class SoundBuffer {
public:
    static constexpr uint32_t STATUS_PLAYING = 0x1;
    static constexpr uint32_t STATUS_LOOPING = 0x4;
    static constexpr int VOLUME_MIN = -10000;  // silence
    static constexpr int VOLUME_MAX = 0;
    static constexpr int PAN_LEFT = -10000;
    static constexpr int PAN_RIGHT = 10000;
    static constexpr int FREQUENCY_MIN = 100;
    static constexpr int FREQUENCY_MAX = 200000;
    static constexpr int FREQUENCY_ORIGINAL = 0;  // SetFrequency: back to the buffer's 44,100 Hz

    SoundBuffer(SoundDevice* device, int channels, int bytes);
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    int GetChannels() const { return channels; }
    int GetSize() const { return size; }  // bytes

    // Pointers into the buffer's memory for bytes [offset, offset + bytes), split in two where the
    // range wraps past the end (second null and 0 otherwise). False for a range outside the buffer.
    bool Lock(int offset, int bytes, void** first, int* firstBytes, void** second, int* secondBytes);
    void Unlock(void* first, int firstBytes, void* second, int secondBytes);

    void Play(bool looping);  // from the play cursor
    void Stop();              // the cursor stays where it is
    bool SetCurrentPosition(int byte);
    int GetCurrentPosition() const;  // play cursor in bytes, a whole frame
    uint32_t GetStatus() const;

    // A value outside its range fails and keeps the old one.
    bool SetVolume(int hundredthsDb);
    bool SetPan(int pan);
    bool SetFrequency(int hertz);
    int GetVolume() const;
    int GetPan() const;
    int GetFrequency() const;  // hertz; 44,100 unless set

    // Mixer, with the device lock held: adds this buffer's next frames at its gains to the two
    // float sums and moves the cursor.
    void MixInto(float* left, float* right, int frames);

private:
    int16_t SampleAt(int64_t frame, int channel) const;

    SoundDevice* device;  // not owned; owns this buffer
    int channels;         // 1 or 2
    int64_t frameCount;   // whole frames in the buffer
    struct Free {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    // 16-bit little-endian samples, interleaved; zeroed by calloc, whose fresh pages cost neither
    // time nor memory until a sound is written into them.
    std::unique_ptr<uint8_t, Free> data;
    int size;               // bytes
    uint64_t position = 0;  // play position in frames, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    int volume = VOLUME_MAX;
    int pan = 0;
    int frequency = 44100;
};

}  // namespace plat
