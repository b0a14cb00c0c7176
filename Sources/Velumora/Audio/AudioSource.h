#pragma once

// A running stream source, held by its owner without knowing its kind (a plain stream connection
// or an HLS client). Sources run on their owner's queue and report through the callback they were
// made with.

class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Schedules the first step on the owner's queue and returns at once. Called once.
    virtual void start() = 0;

    // Stops the source and releases its network resources; no event is delivered after it has run
    // on the owner's queue.
    virtual void cancel() = 0;
    // Holds back reading from the network while the owner has enough audio queued (the server
    // waits, the connection stays open), and reads on once released. Called on the owner's queue.
    virtual void setReadingPaused(bool paused) = 0;

protected:
    AudioSource() = default;
    AudioSource(const AudioSource &) = default;
    AudioSource &operator=(const AudioSource &) = default;
};
