#include "app/delivery/sound_engine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
        f.engine->playAlert(Alert::Kind::waitingReply);
        EXPECT_EQ(f.queue->scheduler.pendingCount(), c.alertNotes) << c.name;
        f.queue->scheduler.advance(1);
        f.engine->play(Name::of(Name::Kind::pop), 0.5f, 0, 0, true);
        EXPECT_EQ(f.queue->scheduler.pendingCount(), c.alertFlagged) << c.name;
        f.queue->scheduler.advance(1);
        f.engine->play(Name::of(Name::Kind::tick), 0.5f);
        EXPECT_EQ(f.queue->scheduler.pendingCount(), c.interface) << c.name;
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

TEST(SoundEngine, AnOutputThatCannotStartTurnsSoundOffOnceAndForAll) {
    EngineFixture f;
    f.output->startError = "there is no audio output";
    f.engine->playAlert(Alert::Kind::error);
    f.engine->playAlert(Alert::Kind::needsPermission);
    f.queue->scheduler.advance(1);
    EXPECT_EQ(f.output->starts, 1);
    EXPECT_FALSE(f.output->isRunning());

    EngineFixture stopped;
    stopped.engine->playAlert(Alert::Kind::error);
    stopped.queue->scheduler.advance(0);
    stopped.output->stop();  // the audio server went away
    stopped.engine->playAlert(Alert::Kind::error);
    stopped.queue->scheduler.advance(0);
    EXPECT_EQ(stopped.output->starts, 2);
    EXPECT_TRUE(stopped.output->isRunning());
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
        auto frames = [&] {
            struct stat info {};
            return ::stat(wav.c_str(), &info) == 0 ? (info.st_size - 44) / 4 : 0;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames() > 50000; }, 10000));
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

}  // namespace
}  // namespace quillaro::app
