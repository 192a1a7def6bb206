// SoundPlayer - plays PCM sound through ALSA without holding up its caller.
//
// play() opens the device (never waiting for a busy one), sets the sound's format and
// hands the samples to a thread of the player's own, then returns; a new sound stops
// the one playing. When the device cannot be opened or refuses the format, play()
// answers the reason as text and nothing plays. Destroying the player stops the sound
// and waits for its thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SoundPlayer {
public:
    struct Sound {
        int channels = 1;
        int rate = 22050;
        int bits = 16;
        std::vector<unsigned char> bytes;  // interleaved frames, 8-bit unsigned or 16-bit little-endian
    };

    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Starts playing on the named ALSA device; "" when it plays, else why not.
    std::string play(const std::string& device, Sound sound);
    // Stops the sound playing, if any, and waits for the thread to end.
    void stop();
    // Waits until the sound started last has been played out (or stopped); answers the
    // frames the device took.
    int64_t waitFinished();

private:
    void run(void* pcm, Sound sound);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool playing_ = false;
    int64_t framesPlayed_ = 0;
    std::atomic<bool> stopRequested_{false};
};
