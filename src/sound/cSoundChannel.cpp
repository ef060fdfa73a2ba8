// cSoundChannel: effect and music playback on one ring buffer, refilled a half at a time.
#include "sound/cSoundChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/cConsole.h"
#include "platform/Files.h"
#include "platform/MemoryPages.h"
#include "platform/SoundBuffer.h"
#include "platform/SoundDevice.h"
#include "sound/VorbisRead.h"
#include "sound/cSoundData.h"
#include "sound/cSoundManager.h"

// Plays one effect or one music stream through a ring buffer. Starting a sound fills the whole
// buffer; from then on Update compares the half the cursor is in with nextHalf, the half due next,
// and rewrites that half once the cursor has left it. Effects are copied from memory at
// readPosition, streams are decoded from a file that CloseStream releases. Fades and delayed track
// changes advance in Update too, so sound needs it called often enough to catch each change of
// half.
int cSoundChannel::VolumeToBuffer(float master, float value) {
    // A script may give any number: outside 0 .. 1 (or not a number) the law has no buffer value.
    float product = master * value;
    product = product >= 0.0f ? std::min(product, 1.0f) : 0.0f;
    // A product of 1 gives 0, 0.5 gives 100 - 100 * 10 = -900, and 0 gives -9900.
    return static_cast<int>(100.0f - 100.0f * std::pow(100.0f, 1.0f - product));
}

// Without a device the buffer is null: Play and Update then return at once, and OpenStreamFrom
// closes the file it was given.
cSoundChannel::cSoundChannel(cSoundManager* owner, plat::SoundDevice* device, int channelCount, int bytes)
    : manager(owner), buffer(device != nullptr ? device->CreateBuffer(channelCount, bytes) : nullptr),
      bufferSize(bytes), volume(1.0f), targetVolume(1.0f), fadeRate(0.0f), pan(0.0f), pitch(1.0f),
      loop(false), masterVolume(1.0f), effect(nullptr), decoder{}, streamFile(nullptr), streaming(false),
      nextHalf(false), pendingMode(0), pendingFadeTime(0.0f), pendingVolume(0.0f), pendingStartPosition(0),
      readPosition(0), busy(false), silentHalves(0) {}

cSoundChannel::~cSoundChannel() {
    CloseStream();
}

void cSoundChannel::ApplyVolume() {
    if (buffer != nullptr) {
        buffer->SetVolume(VolumeToBuffer(masterVolume, volume));
    }
}

// Copies the effect onward from readPosition and fills the rest of out with repeats or silence.
// The effect must not be null. readPosition is left where the next refill goes on.
void cSoundChannel::CopyEffect(uint8_t* out, int bytes) {
    const int size = effect->GetSize();
    const uint8_t* samples = effect->GetSamples();
    if (loop && readPosition >= size) {
        readPosition = 0;
    }
    int done = std::min(bytes, size - readPosition);
    std::memcpy(out, samples + readPosition, static_cast<size_t>(done));
    readPosition += done;
    if (done == bytes) {
        return;
    }
    if (!loop || size == 0) {
        // Silence: the pages of a long stretch go back to the system rather than hold zeros.
        plat::ZeroPages(out + done, static_cast<size_t>(bytes - done));
        return;
    }
    // With size 300, bytes 1000 and readPosition 200, the first copy gives 100 bytes and whole
    // copies bring done to 400 and 700. The last 300 come from the copy below, and readPosition
    // becomes 300, which the next call wraps to 0.
    while (bytes - done > size) {
        std::memcpy(out + done, samples, static_cast<size_t>(size));
        done += size;
    }
    std::memcpy(out + done, samples, static_cast<size_t>(bytes - done));
    readPosition = bytes - done;
}

void cSoundChannel::Play(const cString& name, float value, float panValue, float pitchValue, bool looping) {
    if (buffer == nullptr) {
        return;
    }
    // The buffer may still be playing its last half after the channel went idle: it stops before
    // its bytes are written, so the mixer never reads a half being filled.
    Stop();
    effect = manager->GetSoundData(name);
    loop = looping;
    if (effect == nullptr || effect->GetSize() == 0) {
        effect = nullptr;  // nothing to play: an empty effect would never fill the buffer
        return;
    }
    busy = true;
    silentHalves = 0;
    readPosition = 0;
    void* bytes = nullptr;
    int count = 0;
    if (buffer->Lock(0, bufferSize, &bytes, &count, nullptr, nullptr)) {
        CopyEffect(static_cast<uint8_t*>(bytes), bufferSize);
        buffer->Unlock(bytes, count, nullptr, 0);
    }
    // Both halves are full and the cursor starts in the first, so the first refill waits until it
    // enters the second.
    nextHalf = false;
    // The settings go to the buffer before it starts, so no block plays with the old ones.
    volume = targetVolume = value;
    ApplyVolume();
    buffer->SetFrequency(static_cast<int>(pitchValue * SAMPLE_RATE));
    pitch = pitchValue;
    SetPan(panValue);
    // A short effect and the silence after it fit in one pass of the buffer. One that fills the
    // buffer needs the ring to go round so that refills are heard.
    Start(loop || effect->GetSize() >= bufferSize);
}

// Mode 0 switches at once. Modes 1 and 2 fade the present track out and leave the opening of the
// new one to Update; mode 1 then starts it at its volume, mode 2 fades it in.
void cSoundChannel::PlayMusic(const cString& name, float value, int mode, float fadeTime, int startPosition) {
    const cString path = cString("Data/Audio/") + name + ".ogg";
    // The path alone decides: asking for the same name again changes neither volume nor mode.
    if (path == musicPath) {
        return;
    }
    musicPath = path;
    pendingMode = mode;
    pendingFadeTime = fadeTime;
    pendingStartPosition = startPosition;
    if (mode == 0) {
        const bool opened = OpenStream(startPosition);
        nextHalf = false;
        if (opened) {
            Start(true);
            // Closing an open track leaves the buffer at VOLUME_MIN, so the volume has to be
            // applied again.
            SetVolume(value);
        }
    } else if (mode == 1 || mode == 2) {
        if (fadeTime != 0.0f) {
            targetVolume = 0.0f;
            fadeRate = 1.0f / fadeTime;
        } else {
            // A fadeRate of 0 counts as a finished fade, so the next Update opens the track.
            volume = targetVolume = 0.0f;
            fadeRate = 0.0f;
        }
    }
    pendingVolume = value;
}

void cSoundChannel::StartPendingTrack() {
    if (OpenStream(pendingStartPosition)) {
        Start(true);
        nextHalf = false;
        if (pendingMode == 1) {
            SetVolume(pendingVolume);
        } else {
            FadeTo(pendingVolume, pendingFadeTime);
        }
    }
    // Cleared so that the next Update does not start the same track again.
    pendingMode = 0;
    pendingFadeTime = 0.0f;
}

// Pending changes come first, then the refill, then the fade. As the change tests fadeRate before
// the fade moves, a fade that ends in this call has its track switched in the next.
void cSoundChannel::Update(float dt) {
    if (buffer == nullptr) {
        return;
    }
    const bool switching = pendingMode == 1 || pendingMode == 2;
    if (busy) {
        // Mode 3 starts no track: it stops the channel once no fade is running.
        if (pendingMode == 3 && fadeRate == 0.0f) {
            Stop();
            pendingMode = 0;
            pendingFadeTime = 0.0f;
        } else if (switching && fadeRate == 0.0f) {
            StartPendingTrack();
        }
    } else if (switching) {
        StartPendingTrack();  // nothing to fade out
    }

    if (busy && !streaming) {
        RefillEffect();
    } else if (busy) {
        RefillStream();
    }

    if (fadeRate != 0.0f) {
        if (volume < targetVolume) {
            volume += dt * fadeRate;
            // Landing exactly on the target and clearing fadeRate is what lets a waiting change go
            // ahead.
            if (volume >= targetVolume) {
                volume = targetVolume;
                fadeRate = 0.0f;
            }
        } else if (volume > targetVolume) {
            volume -= dt * fadeRate;
            if (volume <= targetVolume) {
                volume = targetVolume;
                fadeRate = 0.0f;
            }
        } else {
            fadeRate = 0.0f;
        }
        ApplyVolume();
    }
}

void cSoundChannel::RefillEffect() {
    if (effect == nullptr) {
        busy = false;
        return;
    }
    const int size = effect->GetSize();
    // Ends effects shorter than the buffer, once the cursor is past their last byte. For longer
    // ones the position cannot exceed size, and they end through silentHalves below.
    if (!loop && (buffer->GetCurrentPosition() > size || !IsPlaying())) {
        effect = nullptr;  // a non-looping buffer runs out by itself
        busy = false;
        ClearIdleBuffer();
        return;
    }
    if (IsInSecondHalf() == nextHalf) {
        return;
    }
    // With a buffer of 1000 and an effect of 1200, the first refill writes the last 200 bytes and
    // silence. The second finds readPosition at size and writes a silent half; at the third the
    // cursor has left the last bytes, so stopping cuts nothing off.
    if (!loop && readPosition >= size) {
        if (silentHalves > 0) {
            // The cursor has left the half that held the effect's last bytes.
            buffer->Stop();
            effect = nullptr;
            busy = false;
            ClearIdleBuffer();
            return;
        }
        silentHalves++;
    }
    uint8_t* half = LockHalf(nextHalf);
    if (half != nullptr) {
        CopyEffect(half, bufferSize / 2);
        UnlockHalf(half);
    }
    // Flips even when the lock failed: that half is skipped, but later refills stay in step with
    // the cursor.
    nextHalf = !nextHalf;
}

void cSoundChannel::RefillStream() {
    if (IsInSecondHalf() == nextHalf) {
        return;
    }
    uint8_t* half = LockHalf(nextHalf);
    if (half != nullptr) {
        ReadVorbisLooping(&decoder, half, bufferSize / 2);
        UnlockHalf(half);
    }
    nextHalf = !nextHalf;
}

// Silences and rewinds the buffer but leaves an open stream to CloseStream. The volume field keeps
// its value, so whoever starts the buffer again must apply it.
void cSoundChannel::Stop() {
    if (buffer != nullptr) {
        buffer->SetVolume(plat::SoundBuffer::VOLUME_MIN);
        buffer->Stop();
        buffer->SetCurrentPosition(0);
    }
    effect = nullptr;
    busy = false;
}

void cSoundChannel::SetVolume(float value) {
    volume = targetVolume = value;
    ApplyVolume();
}

// Sets a goal that Update approaches. The time is that of a full change of 1, so going from 0.2 to
// 0.7 with time 2 takes 1.
void cSoundChannel::FadeTo(float value, float time) {
    if (time == 0.0f) {
        volume = targetVolume = value;
        fadeRate = 0.0f;
        ApplyVolume();
    } else {
        targetVolume = value;
        fadeRate = 1.0f / time;
    }
}

void cSoundChannel::SetPan(float value) {
    pan = std::clamp(value, -1.0f, 1.0f);
    if (buffer != nullptr) {
        buffer->SetPan(static_cast<int>(pan * 10000.0f));
    }
}

void cSoundChannel::SetPitch(float value) {
    pitch = value;
    if (buffer != nullptr) {
        buffer->SetFrequency(static_cast<int>(value * SAMPLE_RATE));
    }
}

void cSoundChannel::SetMasterVolume(float value) {
    masterVolume = value;
    ApplyVolume();
}

void cSoundChannel::Start(bool looping) {
    if (buffer != nullptr) {
        buffer->SetCurrentPosition(0);
        buffer->Play(looping);
    }
}

// Leaves the channel silent with no change waiting. musicPath keeps the name, so PlayMusic does
// not try the same track again.
void cSoundChannel::FailStream() {
    Stop();
    volume = targetVolume = 0.0f;
    pendingMode = 0;
    pendingFadeTime = 0.0f;
}

bool cSoundChannel::OpenStream(int startPosition) {
    CloseStream();
    FILE* file = std::fopen(plat::ResolvePath(musicPath.GetText()).c_str(), "rb");
    if (file == nullptr) {
        FailStream();
        return false;
    }
    return OpenStreamFrom(file, startPosition);
}

// Takes over the file: it is closed here on failure, or held by the decoder until CloseStream.
bool cSoundChannel::OpenStreamFrom(FILE* file, int startPosition) {
    CloseStream();
    if (buffer == nullptr) {
        std::fclose(file);
        return false;
    }
    if (ov_open(file, &decoder, nullptr, 0) != 0) {
        std::fclose(file);  // a refused stream stays ours to close
        FailStream();
        LogMessage(cString("Not an Ogg Vorbis file: ") + musicPath, 2, cString(), cString());
        return false;
    }
    streamFile = file;
    streaming = true;
    busy = true;
    void* bytes = nullptr;
    int count = 0;
    if (buffer->Lock(0, bufferSize, &bytes, &count, nullptr, nullptr)) {
        // The seek counts samples per channel, and dividing by 4 fits bytes of 16-bit stereo:
        // 176400 becomes sample 44100.
        ov_pcm_seek(&decoder, startPosition / 4);
        // A track shorter than the buffer starts again from sample 0, as a refill would.
        ReadVorbisLooping(&decoder, static_cast<uint8_t*>(bytes), bufferSize);
        buffer->Unlock(bytes, count, nullptr, 0);
    }
    nextHalf = false;
    return true;
}

// streamFile also marks whether the decoder is open, so a second call does nothing.
void cSoundChannel::CloseStream() {
    if (streamFile == nullptr) {
        return;
    }
    Stop();
    ov_clear(&decoder);  // closes the file too
    streamFile = nullptr;
    streaming = false;
}

bool cSoundChannel::IsPlaying() const {
    return buffer != nullptr && (buffer->GetStatus() & plat::SoundBuffer::STATUS_PLAYING) != 0;
}

bool cSoundChannel::IsInSecondHalf() const {
    return buffer != nullptr && buffer->GetCurrentPosition() >= bufferSize / 2;
}

// Uses the buffer without a test, since its callers run under Update, which returns when there is
// none.
void cSoundChannel::ClearIdleBuffer() {
    buffer->Stop();  // what is left to play is silence
    void* bytes = nullptr;
    int count = 0;
    if (buffer->Lock(0, bufferSize, &bytes, &count, nullptr, nullptr)) {
        plat::ZeroPages(bytes, static_cast<size_t>(count));
        buffer->Unlock(bytes, count, nullptr, 0);
    }
}

// Returns null without a buffer or when the lock is refused. Other results must go back through
// UnlockHalf. A half never wraps round the end, so no second range is asked for.
uint8_t* cSoundChannel::LockHalf(bool second) {
    void* bytes = nullptr;
    int count = 0;
    if (buffer == nullptr ||
        !buffer->Lock(second ? bufferSize / 2 : 0, bufferSize / 2, &bytes, &count, nullptr, nullptr)) {
        return nullptr;
    }
    return static_cast<uint8_t*>(bytes);
}

void cSoundChannel::UnlockHalf(uint8_t* bytes) {
    buffer->Unlock(bytes, bufferSize / 2, nullptr, 0);
}
