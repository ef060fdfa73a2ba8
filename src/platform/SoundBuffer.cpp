// SoundBuffer: a ring buffer of PCM the mixer plays, and the mixing of one voice.
#include "platform/SoundBuffer.h"

#include <cmath>
#include <cstring>

#include "platform/SoundDevice.h"

namespace plat {

namespace {

constexpr uint64_t ONE = uint64_t(1) << 32;  // one frame in 32.32 fixed point
constexpr float FRACTION = 1.0f / 4294967296.0f;

// Hundredths of a decibel as an amplitude factor; the floor is exactly silent.
float Gain(int hundredthsDb) {
    // The divisor is 20 dB per factor of ten, times 100: -600 gives 10^-0.3, about 0.5. The floor
    // needs its own case because the power would give 0.00001, not 0.
    return hundredthsDb <= SoundBuffer::VOLUME_MIN ? 0.0f : std::pow(10.0f, hundredthsDb / 2000.0f);
}

}  // namespace

// The size is set from data, which works only while data is declared before size in the class.
// When the allocation fails, both size and frameCount are 0, so Lock and SetCurrentPosition refuse
// every argument and MixInto returns at once.
SoundBuffer::SoundBuffer(SoundDevice* owner, int channelCount, int bytes)
    : device(owner), channels(channelCount), frameCount(bytes / (2 * channelCount)),
      data(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1))), size(data ? bytes : 0) {
    if (!data) {
        frameCount = 0;  // plays as silence of no length
    }
}

bool SoundBuffer::Lock(int offset, int bytes, void** first, int* firstBytes, void** second,
                       int* secondBytes) {
    SoundDevice::ScopedLock lock(device);
    const int size = GetSize();
    if (offset < 0 || offset >= size || bytes <= 0 || bytes > size) {
        return false;
    }
    // With a size of 1000, offset 800 and 400 bytes, the head is 200 and the other 200 start again
    // at the buffer's beginning.
    const int head = bytes < size - offset ? bytes : size - offset;
    *first = data.get() + offset;
    *firstBytes = head;
    if (second != nullptr && secondBytes != nullptr) {
        *second = head < bytes ? data.get() : nullptr;
        *secondBytes = bytes - head;
    } else if (head < bytes) {
        // The range wraps but the caller gave no place for the second part. The first pointer and
        // count are already written here, so only the return value tells whether they may be used.
        return false;
    }
    return true;
}

void SoundBuffer::Unlock(void* first, int firstBytes, void* second, int secondBytes) {
    // The memory is the buffer's own: nothing to copy back. The lock orders the writes before
    // the next mixing pass.
    SoundDevice::ScopedLock lock(device);
    (void)first, (void)firstBytes, (void)second, (void)secondBytes;
}

// The position is left alone, so a call on a playing buffer does not restart it and only changes
// the looping flag.
void SoundBuffer::Play(bool loop) {
    SoundDevice::ScopedLock lock(device);
    playing = true;
    looping = loop;
}

void SoundBuffer::Stop() {
    SoundDevice::ScopedLock lock(device);
    playing = false;
}

bool SoundBuffer::SetCurrentPosition(int byte) {
    SoundDevice::ScopedLock lock(device);
    if (byte < 0 || byte >= GetSize()) {
        return false;
    }
    // Rounds down to a whole frame and clears the fraction: byte 4103 of a stereo buffer becomes
    // frame 1025, which reads back as byte 4100.
    position = static_cast<uint64_t>(byte / (2 * channels)) << 32;
    return true;
}

int SoundBuffer::GetCurrentPosition() const {
    SoundDevice::ScopedLock lock(device);
    return static_cast<int>(position >> 32) * 2 * channels;
}

uint32_t SoundBuffer::GetStatus() const {
    SoundDevice::ScopedLock lock(device);
    return (playing ? STATUS_PLAYING : 0) | (playing && looping ? STATUS_LOOPING : 0);
}

bool SoundBuffer::SetVolume(int hundredthsDb) {
    if (hundredthsDb < VOLUME_MIN || hundredthsDb > VOLUME_MAX) {
        return false;
    }
    SoundDevice::ScopedLock lock(device);
    volume = hundredthsDb;
    return true;
}

bool SoundBuffer::SetPan(int value) {
    if (value < PAN_LEFT || value > PAN_RIGHT) {
        return false;
    }
    SoundDevice::ScopedLock lock(device);
    pan = value;
    return true;
}

bool SoundBuffer::SetFrequency(int hertz) {
    // Must come before the range check, since 0 lies below FREQUENCY_MIN. GetFrequency then
    // reports 44,100, not 0.
    if (hertz == FREQUENCY_ORIGINAL) {
        hertz = SoundDevice::SAMPLE_RATE;
    }
    if (hertz < FREQUENCY_MIN || hertz > FREQUENCY_MAX) {
        return false;
    }
    SoundDevice::ScopedLock lock(device);
    frequency = hertz;
    return true;
}

int SoundBuffer::GetVolume() const {
    SoundDevice::ScopedLock lock(device);
    return volume;
}

int SoundBuffer::GetPan() const {
    SoundDevice::ScopedLock lock(device);
    return pan;
}

int SoundBuffer::GetFrequency() const {
    SoundDevice::ScopedLock lock(device);
    return frequency;
}

int16_t SoundBuffer::SampleAt(int64_t frame, int channel) const {
    int16_t sample;
    std::memcpy(&sample, data.get() + (frame * channels + channel) * 2, 2);
    return sample;
}

void SoundBuffer::MixInto(float* left, float* right, int frames) {
    // An empty buffer must leave here: below, end would be 0, so end - ONE would wrap round and
    // the modulo would divide by zero.
    if (!playing || frameCount == 0) {
        return;
    }
    const float gain = Gain(volume);
    // Pan only weakens the far side: a pan of 600 leaves the right at full gain and halves the
    // left, and PAN_RIGHT silences the left entirely.
    const float gainLeft = pan > 0 ? gain * Gain(-pan) : gain;
    const float gainRight = pan < 0 ? gain * Gain(pan) : gain;
    const bool audible = gainLeft > 0.0f || gainRight > 0.0f;
    // 22,050 Hz gives half of ONE. The lowest frequency still gives a step above 0, which the
    // division by step below relies on.
    const uint64_t step = (static_cast<uint64_t>(frequency) << 32) / SoundDevice::SAMPLE_RATE;
    const uint64_t end = static_cast<uint64_t>(frameCount) << 32;
    const int16_t* samples = reinterpret_cast<const int16_t*>(data.get());
    const int last = channels - 1;  // the right sample's offset in a frame

    int i = 0;
    while (i < frames) {
        if (position >= end) {
            if (!looping) {
                playing = false;
                position = 0;
                return;
            }
            // A modulo, not one subtraction, because a step can be longer than a short buffer:
            // 200,000 Hz moves about 4.5 frames at a time. The fraction survives the wrap, so the
            // pitch stays even.
            position %= end;
        }
        // Frames up to the last whole frame of the buffer need no wrap for their right neighbour.
        const uint64_t safeEnd = end - ONE;
        int run = 0;
        if (position < safeEnd) {
            // Rounded up, this counts the steps that start before the last frame. With 10 frames,
            // position 0 and a step of 2 frames it gives 5: frames 0, 2, 4, 6 and 8, each with a
            // right neighbour inside the buffer.
            const uint64_t fit = (safeEnd - position + step - 1) / step;
            run = fit < static_cast<uint64_t>(frames - i) ? static_cast<int>(fit) : frames - i;
        }
        if (run > 0) {
            if (audible) {
                if (step == ONE && (position & (ONE - 1)) == 0) {
                    // Pitch 1 on a whole frame: the samples as they are.
                    const int16_t* at = samples + (position >> 32) * channels;
                    for (int k = 0; k < run; k++) {
                        left[i + k] += at[k * channels] * gainLeft;
                        // For mono, last is 0, so both sides read the same sample.
                        right[i + k] += at[k * channels + last] * gainRight;
                    }
                } else {
                    uint64_t at = position;
                    for (int k = 0; k < run; k++, at += step) {
                        const int16_t* s = samples + (at >> 32) * channels;
                        const float t = static_cast<float>(at & (ONE - 1)) * FRACTION;
                        // Linear interpolation: a quarter of the way from 100 to 200 gives 125.
                        const float l = s[0] + (s[channels] - s[0]) * t;
                        const float r = s[last] + (s[channels + last] - s[last]) * t;
                        left[i + k] += l * gainLeft;
                        right[i + k] += r * gainRight;
                    }
                }
            }
            // Moves on even when nothing is audible, so a muted buffer keeps time and still ends.
            // The position may now lie past the end, which the top of the loop handles.
            position += step * static_cast<uint64_t>(run);
            i += run;
            continue;
        }
        // The buffer's last frame: its neighbour is the first frame when looping, else silence.
        const int64_t frame = static_cast<int64_t>(position >> 32);
        const float t = static_cast<float>(position & (ONE - 1)) * FRACTION;
        const float l0 = SampleAt(frame, 0), r0 = SampleAt(frame, last);
        const float l1 = looping ? SampleAt(0, 0) : 0.0f, r1 = looping ? SampleAt(0, last) : 0.0f;
        left[i] += (l0 + (l1 - l0) * t) * gainLeft;
        right[i] += (r0 + (r1 - r0) * t) * gainRight;
        position += step;
        i++;
    }
    // The block can fill just as the position reaches the end. Settling it now lets GetStatus
    // report the stop before the next pass, and keeps GetCurrentPosition below the buffer's size.
    if (position >= end) {
        if (!looping) {
            playing = false;
            position = 0;
        } else {
            position %= end;
        }
    }
}

}  // namespace plat
