// FramesAhead: a scene that changes on every frame (the onboarding intro, a
// large mascot) drawn on a thread of Qt's pool one frame ahead of showing
// it. While the GUI thread sleeps until its next frame, the pool draws that
// frame; the frame itself then only copies a finished picture: it neither
// draws nor waits on the pool (a wake-up of the GUI thread on every frame).
// The caller names each frame by a key (its time, its pose) and says which
// comes next. A frame that was not drawn ahead (the scene changed course)
// is drawn at once on the pool's thread and waited for (drawOnPool): there
// a tall fill is not split over threads either.
// Like drawOnPool's, `draw` touches no QPixmap, font or widget,
// and it runs while the GUI thread goes on: it reads only what it is handed
// (the key and its own copies). Two pictures are kept for each of the last
// two ratios painted at.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/look/draw_in_bands.h"
#include "app/look/kept_per_ratio.h"
#include "app/look/picture.h"
#include "app/look/draw_on_pool.h"

class QSemaphore;

namespace quillaro::app {

// One drawing running on Qt's pool.
class PoolJob {
public:
    PoolJob() = default;
    PoolJob(PoolJob&&) = default;
    PoolJob& operator=(PoolJob&& other) noexcept;
    ~PoolJob() { wait(); }

    // Starts `work` on the pool, after waiting for the job before.
    void start(std::function<void()> work);
    // Returns once the job is done: at once, without sleeping, if it is.
    void wait();

private:
    std::shared_ptr<QSemaphore> done_;
};

template <class Key>
class FramesAhead {
public:
    // Draws the frame `key` on a clear `picture` (at the ratio painted at)
    // and gives the part it painted, in logical pixels.
    using Draw = std::function<QRectF(QImage& picture, const Key& key)>;

    // Paints frame `key` of the scene of `size` logical pixels through
    // `painter` at the origin, at the ratio it draws at; then starts drawing
    // `next` for the frame after, if there is one.
    void paint(QPainter& painter, QSizeF size, const Key& key, const std::optional<Key>& next, const Draw& draw) {
        const qreal ratio = pictureRatio(painter);
        Slot& slot = slots_.at(ratio);
        if (!slot.shown->holds(size, key)) {
            slot.job.wait();
            slot.drawing.reset();
            if (slot.ahead->holds(size, key)) std::swap(slot.shown, slot.ahead);
            else
                drawOnPool([&] {
                    slot.shown->draw(size, ratio, key, draw);
                    // The next frame's picture is made with the first: fresh
                    // memory, filled page by page, takes longer than a frame.
                    slot.ahead->make(size, ratio);
                });
        }
        const QRect painted = slot.shown->painted;
        if (!painted.isEmpty())
            drawInBands(painter, QRectF(QPointF(painted.topLeft()) / ratio, QSizeF(painted.size()) / ratio),
                        slot.shown->picture, QRectF(painted));
        if (!next || slot.shown->holds(size, *next) || slot.drawing == std::pair(size, *next)) return;
        slot.drawing = std::pair(size, *next);
        slot.job.start([frame = slot.ahead, size, ratio, key = *next, draw] { frame->draw(size, ratio, key, draw); });
    }

private:
    struct Frame {
        QImage picture;
        QRect painted;  // device pixels; the rest of the picture is clear
        QSizeF size;
        std::optional<Key> key;

        bool holds(QSizeF of, const Key& shown) const { return key && size == of && *key == shown; }
        // On the pool's thread: the picture is made and cleared there.
        void make(QSizeF of, qreal ratio) {
            if (picture.size() == (of * ratio).toSize()) return;
            picture = clearPicture(of, ratio);
            painted = {};
            key.reset();
        }
        void draw(QSizeF of, qreal ratio, const Key& drawn, const Draw& with) {
            make(of, ratio);
            for (int y = painted.top(); y <= painted.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)) + painted.left(), painted.width(), 0);
            const QRectF part = with(picture, drawn);
            painted = QRectF(part.topLeft() * ratio, part.size() * ratio).toAlignedRect() & picture.rect();
            size = of;
            key = drawn;
        }
    };
    struct Slot {
        // Shared with the job drawing into it: a slot may move while it runs.
        std::shared_ptr<Frame> shown = std::make_shared<Frame>();
        std::shared_ptr<Frame> ahead = std::make_shared<Frame>();
        PoolJob job;  // drawing `ahead`
        std::optional<std::pair<QSizeF, Key>> drawing;  // what the job draws, until it is shown
    };

    KeptPerRatio<Slot> slots_;
};

}  // namespace quillaro::app
