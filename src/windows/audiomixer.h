// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

struct _Mix_Music;

// One player window's handle on SDL2_mixer.
//
// The SDL audio device and SDL_mixer's music channel exist once per process,
// while several player windows may be open at the same time (the main
// window's player and the lyrics managers of the editors). So:
//  - start() and shutdown() are reference counted: the device is opened by
//    the first handle that starts and closed only when the last one shuts
//    down, so closing one window never cuts off another's sound;
//  - the music channel has one owner, the handle that started playing last.
//    Stopping, pausing or unloading through a handle that does not own the
//    channel leaves the other's music alone; a handle whose music is taken
//    over by another is told so with lostMusic().
//
// getPos() counts the milliseconds actually mixed since the last play(),
// without the paused time, so it follows the sound even when the device
// runs late; seeking does not reset it (the player keeps its own offset).
// All calls are made on the GUI thread; the audio thread only counts bytes
// and reports the natural end of a music, which arrives as finished().
class AudioMixer : public QObject
{
    Q_OBJECT

public:
    explicit AudioMixer(QObject *parent = nullptr);
    ~AudioMixer() override;

    // Opens the audio device when no other handle holds it. False (with a
    // console line) when the device cannot be opened.
    bool start();
    // Releases this handle's music and its hold on the device.
    void shutdown();
    bool isStarted() const { return m_started; }

    // Loads a music file (replacing this handle's previous one). False when
    // the mixer cannot decode it; lastError() then tells why.
    bool load(const QString &path);
    // Stops (when this handle plays) and frees the loaded music, so the file
    // is no longer held open and can be written.
    void unload();
    bool isLoaded() const { return m_music != nullptr; }
    QString loadedPath() const { return m_path; }

    // Plays the loaded music from `seconds` and takes the music channel.
    bool play(double seconds = 0.0);
    void pause();
    void resume();
    void stop();
    // Moves the playing position; false when the format cannot seek.
    bool setPos(double seconds);
    // Milliseconds mixed since the last play(); -1 when this handle has not
    // played its music since it was loaded or stopped.
    qint64 getPos() const;
    // Where the decoder stands in the music, in seconds; -1 when this handle
    // does not play or the format cannot tell.
    double decoderPosition() const;
    // Right after play(seconds) or setPos(seconds): where the decoder went,
    // or `seconds` when the format cannot tell.
    double landedAt(double seconds) const;

    // 0 to 1; kept per handle and applied while the handle owns the channel.
    void setVolume(double volume);
    double getVolume() const { return m_volume; }

    bool ownsMusic() const;
    bool isPlaying() const; // playing or paused, and not yet at its end
    bool isPaused() const;
    QString lastError() const { return m_error; }

    // Handles that currently hold the device (for tests and diagnostics).
    static int startedCount();
    static bool deviceOpen();

Q_SIGNALS:
    // The music ended by itself (not by stop(), unload() or another handle).
    void finished();
    // Another handle started playing, which stopped this handle's music.
    void lostMusic();

private:
    void haltIfOwner();
    static void musicFinishedHook();
    static void postMixCallback(void *udata, unsigned char *stream, int len);
    static void deliverFinished(quint64 generation);

    _Mix_Music *m_music = nullptr;
    QString m_path;
    QString m_error;
    double m_volume = 1.0;
    bool m_started = false;
    bool m_playedSinceLoad = false;
};
