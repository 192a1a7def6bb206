/*
 * Plays a Sound on a thread of the player's own. play stops any earlier sound, then opens and
 * configures the ALSA device on the caller's thread, so failures come back as text. It then moves
 * the samples to run. run writes blocks of frames until done or until stopRequested_ is set by
 * stop. Under mutex_ it then records the frames taken and clears playing_, which wakes
 * waitFinished.
 */
#include "platform/sound/SoundPlayer.h"

#include <alsa/asoundlib.h>

SoundPlayer::~SoundPlayer() { stop(); }

// The flag is set before joining so run's loop ends, and cleared afterwards so the next play
// starts fresh.
void SoundPlayer::stop() {
    stopRequested_ = true;
    if (thread_.joinable()) thread_.join();
    stopRequested_ = false;
}

std::string SoundPlayer::play(const std::string& device, Sound sound) {
    stop();
    // Bytes per interleaved frame: 2 channels of 16 bits give 4.
    const int frameBytes = sound.channels * sound.bits / 8;
    if (frameBytes <= 0) return "Sound format not supported";
    snd_pcm_t* pcm = nullptr;
    // Non-blocking open: a device another program holds must not hold up the engine.
    int rc = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0) return std::string("Sound device not available (") + snd_strerror(rc) + ")";
    // Back to blocking writes, so run waits for room in the device buffer.
    rc = snd_pcm_nonblock(pcm, 0);
    if (rc >= 0)
        rc = snd_pcm_set_params(pcm, sound.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                                SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(sound.channels), unsigned(sound.rate), 1,
                                500000);
    if (rc < 0) {
        snd_pcm_close(pcm);
        return std::string("Sound device refused the format (") + snd_strerror(rc) + ")";
    }
    {
        // Set before the thread starts, so a waitFinished right after play waits for this sound.
        std::lock_guard<std::mutex> g(mutex_);
        playing_ = true;
        framesPlayed_ = 0;
    }
    thread_ = std::thread(&SoundPlayer::run, this, static_cast<void*>(pcm), std::move(sound));
    return "";
}

void SoundPlayer::run(void* handle, Sound sound) {
    snd_pcm_t* pcm = static_cast<snd_pcm_t*>(handle);
    const int64_t frameBytes = sound.channels * sound.bits / 8;
    const int64_t frames = int64_t(sound.bytes.size()) / frameBytes;
    int64_t done = 0;
    while (done < frames && !stopRequested_) {
        // Blocks of at most 1024 frames keep the stop flag checked between writes: 2500 frames go
        // as 1024, 1024 and 452.
        const int64_t chunk = frames - done < 1024 ? frames - done : 1024;
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, sound.bytes.data() + done * frameBytes, snd_pcm_uframes_t(chunk));
        // After a recovered error n is 0, so the same frames are written again.
        if (n < 0) n = snd_pcm_recover(pcm, int(n), 1);
        if (n < 0) break;
        done += n;
    }
    // A stop discards what the device still holds; a normal end plays it out first.
    if (stopRequested_)
        snd_pcm_drop(pcm);
    else
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    std::lock_guard<std::mutex> g(mutex_);
    framesPlayed_ = done;
    playing_ = false;
    finished_.notify_all();
}

int64_t SoundPlayer::waitFinished() {
    std::unique_lock<std::mutex> g(mutex_);
    finished_.wait(g, [this] { return !playing_; });
    return framesPlayed_;
}
