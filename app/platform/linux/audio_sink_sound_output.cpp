/*
 * Plays a pulled mix through Qt's default audio output on a dedicated thread. The caller's start
 * and stop run there as blocking queued calls, so the sink is created, used and deleted on that
 * one thread while the caller waits. Once opened, the sink reads from a feed device, which calls
 * the source for each block. The running flag is read without that hand-over, hence it is atomic.
 */
#include "app/platform/linux/audio_sink_sound_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <utility>

namespace quillaro::app {

using quillaro::Error;
using quillaro::Status;

namespace {

// Hands the sink whatever it asks for from the source: the mix, silence
// included, so the stream never runs dry.
class MixFeed : public QIODevice {
public:
    MixFeed(SoundOutput::Source source, QObject* parent) : QIODevice(parent), source_(std::move(source)) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 size) override {
        // Whole frames only: at two channels of two bytes, a request for 4098 bytes gives 1024
        // frames and returns 4096.
        const size_t frames = static_cast<size_t>(size) / (SoundOutput::channels * sizeof(int16_t));
        source_(reinterpret_cast<int16_t*>(data), frames);
        return static_cast<qint64>(frames * SoundOutput::channels * sizeof(int16_t));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    SoundOutput::Source source_;
};

QAudioFormat mixFormat() {
    QAudioFormat format;
    format.setSampleRate(SoundOutput::sampleRate);
    format.setChannelCount(SoundOutput::channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

}  // namespace

AudioSinkSoundOutput::AudioSinkSoundOutput() : context_(new QObject) {
    thread_.setObjectName(QStringLiteral("quillaro.audio"));
    context_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_.start();
}

AudioSinkSoundOutput::~AudioSinkSoundOutput() {
    // Must come before quit(): the blocking call needs the thread's event loop still running to
    // execute it.
    stop();
    thread_.quit();
    thread_.wait();
}

Status AudioSinkSoundOutput::start(Source source) {
    Status result = quillaro::success();
    // Capturing by reference holds because the caller is blocked until the lambda ends; calling
    // this from the sink's own thread would deadlock.
    QMetaObject::invokeMethod(context_, [&] { result = open(std::move(source)); }, Qt::BlockingQueuedConnection);
    return result;
}

void AudioSinkSoundOutput::stop() { QMetaObject::invokeMethod(context_, [this] { close(); }, Qt::BlockingQueuedConnection); }

// The sink goes at once, on its own thread: left to a deferred delete, it
// could be deleted as the thread ends, after the audio backend let it go.
void AudioSinkSoundOutput::close() {
    if (sink_) {
        sink_->stop();
        delete std::exchange(sink_, nullptr);
    }
    running_ = false;
}

Status AudioSinkSoundOutput::open(Source source) {
    // A second start replaces the first, and if opening then fails nothing is left playing.
    close();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return Error{"there is no audio output (is an audio server running?)"};
    const QAudioFormat format = mixFormat();
    if (!device.isFormatSupported(format))
        return Error{"the audio output " + device.description().toStdString() + " takes no 16-bit stereo at 44.1 kHz"};
    sink_ = new QAudioSink(device, format, context_);
    // About 50 ms: short enough that a sound starts when asked.
    sink_->setBufferSize(SoundOutput::sampleRate / 20 * SoundOutput::channels * static_cast<int>(sizeof(int16_t)));
    // The sink is the feed's parent, so deleting the sink also frees the feed and the source it
    // holds.
    auto* feed = new MixFeed(std::move(source), sink_);
    feed->open(QIODevice::ReadOnly);
    QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this](QAudio::State state) {
        // Idle counts as running, since the sink is still open and only short of data.
        running_ = state == QAudio::ActiveState || state == QAudio::IdleState;
    });
    sink_->start(feed);
    if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
        delete std::exchange(sink_, nullptr);
        return Error{"the audio output " + device.description().toStdString() + " could not be opened"};
    }
    running_ = true;
    return quillaro::success();
}

std::string AudioSinkSoundOutput::formatDescription() const { return "2 ch, 44100 Hz, Int16"; }

}  // namespace quillaro::app
