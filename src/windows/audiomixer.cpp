// SPDX-License-Identifier: GPL-3.0-or-later
#include "audiomixer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QtDebug>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>

namespace {

// Shared by every handle. The plain fields are touched on the GUI thread
// only; the atomics are also read or written by SDL's audio thread.
int s_refs = 0;
AudioMixer *s_owner = nullptr;
qint64 s_bytesPerSecond = 0;
std::atomic<quint64> s_generation { 0 }; // changes whenever the owner plays or halts
std::atomic<bool> s_halting { false }; // our own halt is running (no "finished")
std::atomic<bool> s_counting { false }; // the music is audible: count mixed bytes
std::atomic<qint64> s_bytes { 0 };

int mixVolume(double volume)
{
    return int(std::lround(qBound(0.0, volume, 1.0) * MIX_MAX_VOLUME));
}

QString sdlError()
{
    return QString::fromUtf8(SDL_GetError());
}

} // namespace

AudioMixer::AudioMixer(QObject *parent)
    : QObject(parent)
{
}

AudioMixer::~AudioMixer()
{
    shutdown();
}

bool AudioMixer::start()
{
    if (m_started)
        return true;
    if (s_refs == 0) {
        // Qt handles the process's signals; SDL must not take SIGINT/SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            m_error = sdlError();
            qWarning().noquote() << "AudioMixer: the audio system does not start:" << m_error;
            return false;
        }
        Mix_Init(MIX_INIT_FLAC | MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) < 0) {
            m_error = sdlError();
            qWarning().noquote() << "AudioMixer: the audio device does not open:" << m_error;
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        int frequency = 0;
        int channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        s_bytesPerSecond = qint64(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        s_bytes = 0;
        s_counting = false;
        Mix_HookMusicFinished(&AudioMixer::musicFinishedHook);
        Mix_SetPostMix(&AudioMixer::postMixCallback, nullptr);
    }
    ++s_refs;
    m_started = true;
    return true;
}

void AudioMixer::shutdown()
{
    if (!m_started)
        return;
    unload();
    m_started = false;
    if (--s_refs > 0)
        return;
    // The last handle: nobody plays any more, the device can go.
    Mix_HookMusicFinished(nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_owner = nullptr;
    s_counting = false;
}

bool AudioMixer::load(const QString &path)
{
    unload();
    if (!m_started && !start())
        return false;
    m_music = Mix_LoadMUS(QFileInfo(path).absoluteFilePath().toUtf8().constData());
    if (!m_music) {
        m_error = sdlError();
        qWarning().noquote() << "AudioMixer: cannot load" << path << "-" << m_error;
        return false;
    }
    m_path = path;
    m_playedSinceLoad = false;
    return true;
}

void AudioMixer::unload()
{
    haltIfOwner();
    if (m_music) {
        s_halting = true;
        Mix_FreeMusic(m_music);
        s_halting = false;
        m_music = nullptr;
    }
    m_path.clear();
    m_playedSinceLoad = false;
}

bool AudioMixer::play(double seconds)
{
    if (!m_music) {
        m_error = QStringLiteral("no music loaded");
        return false;
    }
    AudioMixer *previous = (s_owner && s_owner != this) ? s_owner : nullptr;
    s_halting = true;
    ++s_generation;
    s_counting = false;
    s_bytes = 0;
    Mix_VolumeMusic(mixVolume(m_volume));
    const int result
        = seconds > 0.0 ? Mix_FadeInMusicPos(m_music, 0, 0, seconds) : Mix_PlayMusic(m_music, 0);
    s_halting = false;
    if (previous)
        previous->m_playedSinceLoad = false;
    if (result < 0) {
        m_error = sdlError();
        qWarning().noquote() << "AudioMixer: cannot play" << m_path << "from" << seconds << "s -"
                             << m_error;
        s_owner = nullptr;
        m_playedSinceLoad = false;
    } else {
        s_owner = this;
        m_playedSinceLoad = true;
        s_counting = true;
    }
    if (previous)
        Q_EMIT previous->lostMusic();
    return result >= 0;
}

void AudioMixer::pause()
{
    if (!ownsMusic())
        return;
    Mix_PauseMusic();
    s_counting = false;
}

void AudioMixer::resume()
{
    if (!ownsMusic())
        return;
    Mix_ResumeMusic();
    s_counting = Mix_PlayingMusic() != 0;
}

void AudioMixer::stop()
{
    haltIfOwner();
    m_playedSinceLoad = false;
}

void AudioMixer::haltIfOwner()
{
    if (s_owner != this)
        return;
    s_halting = true;
    ++s_generation;
    s_counting = false;
    Mix_HaltMusic();
    s_halting = false;
    s_owner = nullptr;
}

bool AudioMixer::setPos(double seconds)
{
    if (!ownsMusic() || !Mix_PlayingMusic())
        return false;
    if (Mix_SetMusicPosition(qMax(0.0, seconds)) < 0) {
        m_error = sdlError();
        qWarning().noquote() << "AudioMixer: cannot seek in" << m_path << "-" << m_error;
        return false;
    }
    return true;
}

qint64 AudioMixer::getPos() const
{
    if (s_owner != this || !m_playedSinceLoad || s_bytesPerSecond <= 0)
        return -1;
    return s_bytes.load() * 1000 / s_bytesPerSecond;
}

double AudioMixer::decoderPosition() const
{
    if (!ownsMusic() || !m_music)
        return -1;
    return Mix_GetMusicPosition(m_music);
}

double AudioMixer::landedAt(double seconds) const
{
    const double at = decoderPosition();
    return at >= 0 ? at : seconds;
}

void AudioMixer::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
    if (ownsMusic())
        Mix_VolumeMusic(mixVolume(m_volume));
}

bool AudioMixer::ownsMusic() const
{
    return m_started && s_owner == this;
}

bool AudioMixer::isPlaying() const
{
    return ownsMusic() && Mix_PlayingMusic() != 0;
}

bool AudioMixer::isPaused() const
{
    return isPlaying() && Mix_PausedMusic() != 0;
}

int AudioMixer::startedCount()
{
    return s_refs;
}

bool AudioMixer::deviceOpen()
{
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    return s_refs > 0 && Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

// ---- audio thread ----

void AudioMixer::musicFinishedHook()
{
    s_counting = false;
    // Mix_HaltMusic calls the hook too; only a natural end is reported.
    if (s_halting)
        return;
    const quint64 generation = s_generation.load();
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [generation] { deliverFinished(generation); }, Qt::QueuedConnection);
}

void AudioMixer::postMixCallback(void *udata, unsigned char *stream, int len)
{
    Q_UNUSED(udata);
    Q_UNUSED(stream);
    if (s_counting)
        s_bytes += len;
}

void AudioMixer::deliverFinished(quint64 generation)
{
    // A music that was stopped or replaced since then has no end to report.
    if (generation != s_generation.load() || !s_owner)
        return;
    Q_EMIT s_owner->finished();
}
