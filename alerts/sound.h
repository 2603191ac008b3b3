#pragma once
// The process's one sound player. Playing and stopping are process-wide, as alerts expect: a
// stop ends whatever sound is playing, also one another alert started. The real player plays
// PCM wave files through ALSA on a thread of its own; tests install a recorder.

#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/threadsafety.h"

namespace kh::alerts {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts `file` (a local path) and returns at once; a sound already playing stops first. A
    // file that cannot be played plays the default sound.
    virtual void Play(const QString& file, bool loop) = 0;
    virtual void StopAll() = 0;
};

// The installed player (the ALSA player unless one was installed).
std::shared_ptr<ISoundPlayer> SoundPlayer();
// Installs `player` (null: back to the ALSA player); returns the previous one installed.
std::shared_ptr<ISoundPlayer> SetSoundPlayer(std::shared_ptr<ISoundPlayer> player);

// A decoded PCM wave: interleaved little-endian samples.
struct sWave {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;  // 8 or 16
    QByteArray samples;
};
// Reads a RIFF/WAVE file of PCM samples; false for anything else.
bool ParseWave(const QByteArray& bytes, sWave& wave);
// The bundled default sound (a short two-tone chime), as a wave file.
QByteArray DefaultSoundWave();

// Records what is played; installed for its lifetime.
class SoundRecorder : public ISoundPlayer {
public:
    struct Call {
        QString file;  // empty: a stop
        bool loop = false;
    };
    void Play(const QString& file, bool loop) override;
    void StopAll() override;
    std::vector<Call> Calls() const;
    bool Playing() const;

private:
    mutable kh::Mutex m_lock;
    std::vector<Call> m_calls KH_GUARDED_BY(m_lock);
    bool m_playing KH_GUARDED_BY(m_lock) = false;
};

class ScopedSoundRecorder {
public:
    ScopedSoundRecorder();
    ~ScopedSoundRecorder();
    SoundRecorder& operator*() const { return *m_recorder; }
    SoundRecorder* operator->() const { return m_recorder.get(); }

private:
    std::shared_ptr<SoundRecorder> m_recorder = std::make_shared<SoundRecorder>();
    std::shared_ptr<ISoundPlayer> m_previous;
};

} // namespace kh::alerts
