#include "app/delivery/sound_engine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/base/scheduler.h"
#include "app/platform/fake/fake_sound_output.h"
#include "app/platform/fake/fake_user_defaults.h"
#include "core/base/file_io.h"

namespace quillaro::app {
namespace {

using Name = SoundSynth::Name;

// Frames written so far to the WAV file at `path` (none before its header).
qint64 framesIn(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_size >= 44 ? (info.st_size - 44) / 4 : 0;
}

// The sound queue on a clock that moves only when the test says.
class ManualSoundQueue : public SoundQueue {
public:
    void after(double seconds, Task task) override { scheduler.after(seconds, std::move(task)); }
    ManualClock clock;
    ManualScheduler scheduler{clock};
};

struct EngineFixture {
    EngineFixture() {
        auto ownedOutput = std::make_unique<FakeSoundOutput>();
        auto ownedQueue = std::make_unique<ManualSoundQueue>();
        output = ownedOutput.get();
        queue = ownedQueue.get();
        engine = std::make_unique<SoundEngine>(std::move(ownedOutput), defaults, std::move(ownedQueue));
    }
    // Frames as the mixer would give them for these voices at these offsets.
    static int16_t expected(const std::vector<std::tuple<Name, float, size_t>>& voices, size_t frame) {
        float sum = 0;
        for (const auto& [name, volume, offset] : voices) {
            auto samples = SoundSynth::samples(name);
            if (frame >= offset && frame - offset < samples.size()) sum += samples[frame - offset] * volume;
        }
        return static_cast<int16_t>(std::clamp(sum * SoundMixer::masterGain, -1.0f, 1.0f) * 32767.0f);
    }

    FakeUserDefaults defaults;
    FakeSoundOutput* output;
    ManualSoundQueue* queue;
    std::unique_ptr<SoundEngine> engine;
};

TEST(SoundEngine, AlertsPlayTheirNotesAtTheirVolumesAndDelays) {
    EngineFixture f;
    f.engine->playAlert(Alert::Kind::needsPermission);
    EXPECT_EQ(f.queue->scheduler.pendingCount(), 2u);
    EXPECT_TRUE(f.output->pull(1).empty());  // nothing starts before the queue runs

    f.queue->scheduler.advance(0.1);
    const size_t gap = static_cast<size_t>(0.11 * 44100);
    auto first = f.output->pull(gap);
    EXPECT_EQ(first[2 * 1000], f.expected({{Name::note(3), 0.8f, 0}}, 1000));
    EXPECT_EQ(first[2 * 1000 + 1], first[2 * 1000]);  // centred

    f.queue->scheduler.advance(0.01);
    auto both = f.output->pull(2000);
    EXPECT_EQ(both[2 * 1500], f.expected({{Name::note(3), 0.8f, 0}, {Name::note(4), 0.8f, gap}}, gap + 1500));

    EngineFixture finished;
    finished.engine->playAlert(Alert::Kind::finished);
    EXPECT_EQ(finished.queue->scheduler.pendingCount(), 1u);
    finished.queue->scheduler.advance(0);
    auto success = finished.output->pull(3000);
    EXPECT_EQ(success[2 * 2500], f.expected({{Name::of(Name::Kind::success), 0.7f, 0}}, 2500));
}

TEST(SoundEngine, MuteSilencesEverythingAndTheInterfaceSwitchOnlyInterfaceSounds) {
    struct Case {
        const char* name;
        bool muted;
        std::optional<JSONValue> interfaceSounds;
        size_t alertNotes, alertFlagged, interface;
    };
    const Case cases[] = {
        {"muted", true, std::nullopt, 0, 0, 0},
        {"muted, interface on", true, JSONValue::boolean(true), 0, 0, 0},
        {"interface off", false, JSONValue::boolean(false), 2, 1, 0},
        {"interface absent", false, std::nullopt, 2, 1, 1},
        {"interface not a Boolean", false, JSONValue::string("no"), 2, 1, 1},
    };
    for (const Case& c : cases) {
        EngineFixture f;
        if (c.interfaceSounds) f.defaults.set("interfaceSounds", *c.interfaceSounds);
        f.engine->setMuted(c.muted);
        // The notes scheduled by each call (a sound that starts also schedules the output's close).
        auto scheduled = [&](const std::function<void()>& play) {
            const size_t before = f.queue->scheduler.pendingCount();
            play();
            return f.queue->scheduler.pendingCount() - before;
        };
        EXPECT_EQ(scheduled([&] { f.engine->playAlert(Alert::Kind::waitingReply); }), c.alertNotes) << c.name;
        f.queue->scheduler.advance(1);
        EXPECT_EQ(scheduled([&] { f.engine->play(Name::of(Name::Kind::pop), 0.5f, 0, 0, true); }), c.alertFlagged)
            << c.name;
        f.queue->scheduler.advance(1);
        EXPECT_EQ(scheduled([&] { f.engine->play(Name::of(Name::Kind::tick), 0.5f); }), c.interface) << c.name;
    }
}

TEST(SoundEngine, ANoteAlreadyScheduledPlaysAfterMuting) {
    EngineFixture f;
    f.engine->play(Name::of(Name::Kind::tick), 1, 0, 0.5);
    f.engine->setMuted(true);
    f.queue->scheduler.advance(0.5);
    EXPECT_FALSE(f.output->pull(10).empty());
    EXPECT_EQ(f.output->starts, 1);
}

// An output that cannot start (no audio server yet, or one restarting) drops
// its sound and is tried again at the next: each note of an alert asks
// once. The problem is told once, and an empty one once a sound plays.
TEST(SoundEngine, AnOutputThatCannotStartIsTriedAgainAtTheNextSound) {
    EngineFixture f;
    std::vector<std::string> told;
    f.engine->whenCannotPlay([&](std::string problem) { told.push_back(problem); });
    f.output->startError = "there is no audio output";
    f.engine->playAlert(Alert::Kind::error);
    f.engine->playAlert(Alert::Kind::needsPermission);
    f.queue->scheduler.advance(1);
    EXPECT_EQ(f.output->starts, 3);
    EXPECT_FALSE(f.output->isRunning());

    f.output->startError.clear();  // the audio server is back
    f.engine->playAlert(Alert::Kind::error);
    f.queue->scheduler.advance(0);
    EXPECT_EQ(f.output->starts, 4);
    EXPECT_TRUE(f.output->isRunning());
    EXPECT_FALSE(f.output->pull(10).empty());
    EXPECT_EQ(told, (std::vector<std::string>{"there is no audio output", ""}));

    EngineFixture stopped;
    stopped.engine->playAlert(Alert::Kind::error);
    stopped.queue->scheduler.advance(0);
    stopped.output->stop();  // the audio server went away
    stopped.engine->playAlert(Alert::Kind::error);
    stopped.queue->scheduler.advance(0);
    EXPECT_EQ(stopped.output->starts, 2);
    EXPECT_TRUE(stopped.output->isRunning());
}

// The output streams only while there is something to play: it closes once
// the mix has been silent for idleClose seconds, and the next sound opens it
// again. A sound started meanwhile, or a mix the output has not yet played
// out, keeps it open.
TEST(SoundEngine, TheOutputRunsOnlyWhileThereIsSomethingToPlay) {
    EngineFixture f;
    auto& queue = f.queue->scheduler;
    const Name tick = Name::of(Name::Kind::tick);
    const double tickSeconds = double(SoundSynth::samples(tick).size()) / SoundOutput::sampleRate;
    auto playOut = [&](double seconds) { f.output->pull(static_cast<size_t>(seconds * SoundOutput::sampleRate) + 1); };

    f.engine->play(tick, 1);
    queue.advance(0);
    ASSERT_TRUE(f.output->isRunning());
    playOut(tickSeconds);
    queue.advance(tickSeconds + SoundEngine::idleClose - 0.05);
    EXPECT_TRUE(f.output->isRunning()) << "closed before the mix was silent long enough";
    queue.advance(0.1);
    EXPECT_FALSE(f.output->isRunning());
    EXPECT_EQ(f.output->stops, 1);

    f.engine->play(tick, 1);
    queue.advance(0);
    EXPECT_EQ(f.output->starts, 2);
    playOut(tickSeconds);
    queue.advance(1);  // silent for a while, then another sound
    f.engine->play(tick, 1);
    queue.advance(0);
    playOut(tickSeconds);
    queue.advance(tickSeconds + SoundEngine::idleClose - 1 + 0.1);
    EXPECT_TRUE(f.output->isRunning()) << "closed by the check of a sound followed by another";
    EXPECT_EQ(f.output->starts, 2);
    queue.advance(1);
    EXPECT_FALSE(f.output->isRunning());

    f.engine->play(tick, 1);
    queue.advance(10);  // an output that has not played the sound yet
    EXPECT_TRUE(f.output->isRunning());
    playOut(tickSeconds);
    queue.advance(2 * SoundEngine::idleClose);
    EXPECT_FALSE(f.output->isRunning());
    EXPECT_EQ(f.output->stops, 3);
}

TEST(SoundEngine, SelfTestReportsAfterTheFinishedAlert) {
    EngineFixture f;
    std::vector<std::string> reports;
    f.engine->selfTest([&](std::string report) { reports.push_back(report); });
    f.queue->scheduler.advance(0.59);
    EXPECT_TRUE(reports.empty());
    f.queue->scheduler.advance(0.01);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "muted=false engineRunning=true playing=true output=2 ch, 44100 Hz, Int16, fake");

    EngineFixture muted;
    muted.engine->setMuted(true);
    muted.engine->selfTest([&](std::string report) { reports.push_back(report); });
    muted.queue->scheduler.advance(1);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], "muted=true engineRunning=false playing=false output=2 ch, 44100 Hz, Int16, fake");
}

// The real queue and the WAV output that QUILLARO_SOUND_FILE chooses, checked with sox.
TEST(SoundEngine, AnAlertLandsInTheSoundFile) {
    QTemporaryDir dir;
    const std::string wav = dir.filePath("mix.wav").toStdString();
    const std::string report = dir.filePath("report.txt").toStdString();
    ::setenv("QUILLARO_SOUND_FILE", wav.c_str(), 1);
    FakeUserDefaults defaults;
    {
        SoundEngine engine(SoundOutput::forThisDesktop(), defaults);
        writeSoundSelfTest(engine, report);  // plays the finished alert, success: 47,628 frames
        EXPECT_TRUE(QTest::qWaitFor([&] { return framesIn(wav) > 50000; }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(report).ok(); }, 10000));
    }
    ::unsetenv("QUILLARO_SOUND_FILE");
    EXPECT_EQ(*readFile(report), "muted=false engineRunning=true playing=true output=2 ch, 44100 Hz, Int16, file");

    QProcess sox;
    sox.start(QStringLiteral("sox"), {QString::fromStdString(wav), QStringLiteral("-n"), QStringLiteral("stat")});
    ASSERT_TRUE(sox.waitForFinished(10000));
    const QString stat = QString::fromUtf8(sox.readAllStandardError());
    auto field = [&](const QString& name) {
        for (const QString& line : stat.split('\n'))
            if (line.startsWith(name)) return line.section(':', 1).trimmed().toDouble();
        return -1.0;
    };
    EXPECT_GT(field(QStringLiteral("Length (seconds)")), 47628.0 / 44100) << stat.toStdString();
    float peak = 0;
    for (float x : SoundSynth::samples(Name::of(Name::Kind::success))) peak = std::max(peak, std::abs(x));
    EXPECT_NEAR(field(QStringLiteral("Maximum amplitude")), peak * 0.7 * SoundMixer::masterGain, 0.01)
        << stat.toStdString();
}

// The WAV output that QUILLARO_SOUND_FILE chooses, on the real queue: the
// file grows while a sound plays and a little after, then stops growing; the
// next sound goes on at its end, and the file holds both.
TEST(SoundEngine, TheSoundFileStopsGrowingOnceTheMixIsSilent) {
    QTemporaryDir dir;
    const std::string wav = dir.filePath("mix.wav").toStdString();
    ::setenv("QUILLARO_SOUND_FILE", wav.c_str(), 1);
    FakeUserDefaults defaults;
    SoundEngine engine(SoundOutput::forThisDesktop(), defaults);
    ::unsetenv("QUILLARO_SOUND_FILE");
    const Name tick = Name::of(Name::Kind::tick);
    const qint64 tickFrames = qint64(SoundSynth::samples(tick).size());
    // Still: no frame more over half a second; the frames then.
    auto still = [&]() -> std::optional<qint64> {
        std::optional<qint64> frames;
        const bool settled = QTest::qWaitFor(
            [&] {
                const qint64 before = framesIn(wav);
                QTest::qWait(500);
                if (before > 0 && framesIn(wav) == before) frames = before;
                return frames.has_value();
            },
            10000);
        return settled ? frames : std::nullopt;
    };
    // Whether the file holds sound (not silence) from frame `from` on.
    auto soundsFrom = [&](qint64 from) {
        QFile file(QString::fromStdString(wav));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(44 + 4 * from)) return false;
        const QByteArray data = file.readAll();
        const auto* samples = reinterpret_cast<const int16_t*>(data.constData());
        return std::any_of(samples, samples + data.size() / 2, [](int16_t x) { return std::abs(x) > 300; });
    };

    engine.play(tick, 1, 0, 0, true);
    const auto first = still();
    ASSERT_TRUE(first) << "the file kept growing: " << framesIn(wav) << " frames";
    EXPECT_GE(*first, tickFrames);
    EXPECT_LT(*first, qint64((SoundEngine::idleClose + 2) * SoundOutput::sampleRate));
    EXPECT_TRUE(soundsFrom(0));

    engine.play(tick, 1, 0, 0, true);
    const auto second = still();
    ASSERT_TRUE(second) << "the file kept growing: " << framesIn(wav) << " frames";
    EXPECT_GE(*second, *first + tickFrames);
    EXPECT_TRUE(soundsFrom(*first)) << "the second sound is not after the first";
}

}  // namespace
}  // namespace quillaro::app
