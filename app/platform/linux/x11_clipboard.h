// The clipboard on X11. Setting text goes through Qt. A paste is read here,
// not through Qt: Qt waits for the owner, up to 5 s a read with the event
// loop held, and an owner that never answers would hold the program, and
// every request it holds, that long each time. Here the read asks the owner
// what it holds (TARGETS), then for the one form the paste takes, follows a
// transfer in pieces (INCR), and never waits: the answers come as events,
// and one time limit ends the read with what came. Reads run one after
// another, each in its turn.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/platform/clipboard.h"
#include "app/platform/linux/selection_data.h"

struct xcb_connection_t;

namespace quillaro::app {

class X11Clipboard : public Clipboard, public QAbstractNativeEventFilter {
public:
    // The whole read, from asking to the last piece.
    static constexpr int kTimeLimitMs = 3000;
    // More than a paste takes: the rest is not read.
    static constexpr qsizetype kMostBytes = 64 * 1024 * 1024;
    // Uses the application's X connection; without one every read gives nothing.
    X11Clipboard();
    ~X11Clipboard() override;

    void setText(const QString& text) override;
    void read(Selection selection, QObject* context, Done done) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Read {
        Selection selection;
        QPointer<QObject> context;
        Done done;
    };
    enum class Step { idle, targets, data, pieces };

    uint32_t atom(const char* name) const;
    // Starts the read at the front of the queue, if none runs.
    void startNext();
    // Asks the owner for the next target to try; ends the read when none is left.
    void askNext();
    void convert(uint32_t target);
    void converted(uint32_t property);
    void pieceCame();
    // What one target's bytes gave: the read ends with it, or tries the next target.
    void took(const QByteArray& bytes);
    void finish(const ClipboardContents& contents);

    xcb_connection_t* connection_ = nullptr;
    mutable std::map<std::string, uint32_t> atoms_;
    uint32_t window_ = 0;     // ours, where the owners put what they hand over
    uint32_t property_ = 0;   // on it, the one property they write
    uint32_t selection_ = 0;  // CLIPBOARD or PRIMARY, of the read that runs
    std::deque<Read> queue_;
    Step step_ = Step::idle;
    std::vector<SelectionData::Target> toTry_;
    SelectionData::Target trying_{};
    QByteArray pieces_;
    QTimer limit_;
};

}  // namespace quillaro::app
