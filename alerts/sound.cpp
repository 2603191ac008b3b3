/*
 * Decodes wave files and plays them one at a time on a background thread. Play parses on the
 * caller's thread, leaves the result in a single slot under m_lock and wakes Run, which hands it
 * to PlayOne to write to ALSA. Play, StopAll and the destructor raise m_generation, and PlayOne
 * gives up once the number it was started with is out of date. A mutex-guarded pointer holds the
 * installed player, which the recorder classes can replace for a while.
 */
#include "alerts/sound.h"

#include "platform/record.h"
#include "platform/storefile.h"

#include <alsa/asoundlib.h>

#include <QtMath>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace kh::alerts {

namespace {

// Wave files larger than this are not sounds an alert plays.
constexpr qint64 kMaxWaveBytes = 64ll << 20;

// ALSA reports a missing device on stderr at every open; the player handles it itself.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Plays on one thread; each Play replaces what is playing.
class CAlsaPlayer final : public ISoundPlayer {
public:
    // m_thread is declared last, so the lock, the condition variable and the flags exist before
    // Run touches them.
    CAlsaPlayer() : m_thread([this] { Run(); }) { snd_lib_error_set_handler(QuietAlsa); }
    ~CAlsaPlayer() override
    {
        {
            std::lock_guard g(m_lock);
            m_quit = true;
            // Makes a sound in progress stale, so the join below need not wait for a long or
            // looping one to end.
            ++m_generation;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void Play(const QString& file, bool loop) override
    {
        sWave wave;
        QByteArray bytes;
        // Reading and parsing happen before the lock is taken. A failed parse may leave the wave
        // half filled; parsing the default sets every field again.
        if (ReadStoreFile(file, kMaxWaveBytes, bytes) != StoreFileOpen::Opened || !ParseWave(bytes, wave))
            ParseWave(DefaultSoundWave(), wave);
        {
            std::lock_guard g(m_lock);
            // There is one slot, not a queue: of two calls made before the thread wakes, only the
            // later is heard.
            m_next = std::move(wave);
            m_loop = loop;
            m_pending = true;
            ++m_generation;
        }
        m_wake.notify_all();
    }

    void StopAll() override
    {
        {
            std::lock_guard g(m_lock);
            // Drops a sound the thread has not picked up yet; the new generation ends one already
            // playing.
            m_pending = false;
            ++m_generation;
        }
        m_wake.notify_all();
    }

private:
    void Run()
    {
        for (;;) {
            sWave wave;
            bool loop = false;
            uint64_t generation = 0;
            {
                std::unique_lock g(m_lock);
                m_wake.wait(g, [this]() KH_REQUIRES(m_lock) { return m_quit || m_pending; });
                if (m_quit)
                    return;
                wave = std::move(m_next);
                loop = m_loop;
                m_pending = false;
                // Copied under the same lock as the wave, so a stop arriving before PlayOne begins
                // is still noticed.
                generation = m_generation;
            }
            PlayOne(wave, loop, generation);
        }
    }

    bool Current(uint64_t generation)
    {
        std::lock_guard g(m_lock);
        return generation == m_generation;
    }

    void PlayOne(const sWave& wave, bool loop, uint64_t generation)
    {
        snd_pcm_t* pcm = nullptr;
        // No device (a server, CI): the sound is silently not played.
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return;
        const snd_pcm_format_t format = wave.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        const size_t frameBytes = size_t(wave.channels) * (wave.bits / 8);
        // Asks for 0.2 s of latency and lets ALSA resample. The frame size must be nonzero for the
        // division below.
        if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, wave.channels, wave.rate, 1, 200000) < 0
            || frameBytes == 0) {
            snd_pcm_close(pcm);
            return;
        }
        const auto* data = reinterpret_cast<const uint8_t*>(wave.samples.constData());
        // A trailing partial frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, give
        // 2 frames.
        const size_t frames = size_t(wave.samples.size()) / frameBytes;
        // Short writes, so a stop is heard within a tenth of a second.
        const size_t chunk = std::max<size_t>(1, wave.rate / 10);
        do {
            for (size_t at = 0; at < frames && Current(generation);) {
                const size_t n = std::min(chunk, frames - at);
                snd_pcm_sframes_t w = snd_pcm_writei(pcm, data + at * frameBytes, n);
                // A successful recovery returns 0, so the position stays put and the same chunk is
                // written again.
                if (w < 0)
                    w = snd_pcm_recover(pcm, int(w), 1);
                if (w < 0)
                    break;
                at += size_t(w);
            }
        } while (loop && Current(generation));
        // Draining lets the buffered tail play out; dropping discards it, so a stopped sound ends
        // at once.
        if (Current(generation))
            snd_pcm_drain(pcm);
        else
            snd_pcm_drop(pcm);
        snd_pcm_close(pcm);
    }

    kh::Mutex m_lock;  // a leaf
    std::condition_variable_any m_wake;
    sWave m_next KH_GUARDED_BY(m_lock);
    bool m_loop KH_GUARDED_BY(m_lock) = false;
    bool m_pending KH_GUARDED_BY(m_lock) = false;
    bool m_quit KH_GUARDED_BY(m_lock) = false;
    uint64_t m_generation KH_GUARDED_BY(m_lock) = 0;
    std::thread m_thread;
};

// The installed player (a leaf).
kh::Mutex g_playerLock;
std::shared_ptr<ISoundPlayer> g_installed KH_GUARDED_BY(g_playerLock);

// Creates the player on first use, under the lock so that two callers cannot make two. The shared
// pointer keeps it alive for a caller while another is installed.
std::shared_ptr<ISoundPlayer> Installed()
{
    std::lock_guard g(g_playerLock);
    if (!g_installed)
        g_installed = std::make_shared<CAlsaPlayer>();
    return g_installed;
}

} // namespace

std::shared_ptr<ISoundPlayer> SoundPlayer()
{
    return Installed();
}

std::shared_ptr<ISoundPlayer> SetSoundPlayer(std::shared_ptr<ISoundPlayer> player)
{
    std::lock_guard g(g_playerLock);
    // Handing the old player to the caller keeps its destructor, which may join a thread, from
    // running under g_playerLock.
    std::shared_ptr<ISoundPlayer> previous = std::move(g_installed);
    g_installed = std::move(player);
    return previous;
}

bool ParseWave(const QByteArray& bytes, sWave& wave)
{
    RecordReader r(bytes);
    char riff[4], type[4];
    if (!r.Bytes(riff, 4) || std::memcmp(riff, "RIFF", 4) != 0)
        return false;
    r.U32();
    if (!r.Bytes(type, 4) || std::memcmp(type, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    while (r.Has(8)) {
        char id[4];
        r.Bytes(id, 4);
        const uint32_t size = r.U32();
        // Checked before the size is used to allocate the sample buffer.
        if (!r.Has(size))
            return false;
        if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
            const uint16_t tag = r.U16();
            wave.channels = r.U16();
            wave.rate = r.U32();
            // Byte rate and block size are passed over; PlayOne works out the frame size from
            // channels and bits.
            r.U32();
            r.U16();
            wave.bits = r.U16();
            r.Skip(size - 16);
            haveFormat = tag == 1 && (wave.bits == 8 || wave.bits == 16) && wave.channels >= 1 && wave.channels <= 8
                         && wave.rate >= 1000 && wave.rate <= 384000;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            wave.samples.resize(qsizetype(size));
            r.Bytes(wave.samples.data(), size);
            return r.Ok();
        } else {
            r.Skip(size);
        }
        // RIFF pads odd-sized chunks to an even length; a pad missing at the end of the file is
        // tolerated.
        if (size % 2 && r.Has(1))
            r.Skip(1);
    }
    return false;
}

QByteArray DefaultSoundWave()
{
    constexpr uint32_t rate = 22050;
    // Two falling tones, each faded out.
    const std::pair<double, double> tones[] = {{880.0, 0.18}, {660.0, 0.30}};
    RecordWriter samples;
    for (const auto& [freq, secs] : tones) {
        const int n = int(rate * secs);
        for (int i = 0; i < n; ++i) {
            const double fade = 1.0 - double(i) / n;
            samples.I16(int16_t(9000.0 * fade * std::sin(2.0 * M_PI * freq * i / rate)));
        }
    }
    RecordWriter w;
    const uint32_t dataBytes = uint32_t(samples.Size());
    // The 36 counts "WAVE" (4), the format chunk (24) and the data header (8). The tones make 3969
    // + 6615 samples, 21168 bytes, so 21204 is written.
    w.Bytes("RIFF", 4).U32(36 + dataBytes).Bytes("WAVE", 4);
    w.Bytes("fmt ", 4).U32(16).U16(1).U16(1).U32(rate).U32(rate * 2).U16(2).U16(16);
    w.Bytes("data", 4).U32(dataBytes).Bytes(samples.Data().data(), dataBytes);
    return w.ToByteArray();
}

void SoundRecorder::Play(const QString& file, bool loop)
{
    std::lock_guard g(m_lock);
    m_calls.push_back({file, loop});
    // Stays true until StopAll, even for a sound that does not loop, since nothing here times its
    // end.
    m_playing = true;
}

void SoundRecorder::StopAll()
{
    std::lock_guard g(m_lock);
    m_calls.push_back({QString(), false});
    m_playing = false;
}

std::vector<SoundRecorder::Call> SoundRecorder::Calls() const
{
    std::lock_guard g(m_lock);
    return m_calls;
}

bool SoundRecorder::Playing() const
{
    std::lock_guard g(m_lock);
    return m_playing;
}

ScopedSoundRecorder::ScopedSoundRecorder() : m_previous(SetSoundPlayer(m_recorder)) {}

ScopedSoundRecorder::~ScopedSoundRecorder()
{
    // Nested recorders must end in reverse order, or an earlier one is installed again.
    SetSoundPlayer(std::move(m_previous));
}

} // namespace kh::alerts
