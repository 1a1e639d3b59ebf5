// The screen over one area, frame after frame, as another program sees it:
// a thread of its own reads the area from the root window (where a
// compositor puts its frames) on an X connection of its own, as fast as the
// server answers, while this program goes on drawing. Each frame is weighed
// against the first one and the last: a window fading out between them
// only ever shows a mix of the two, and one that shows its rectangle or its
// cut black for a frame, at whatever opacity, shows it darker than both
// all over (where a live part, a face or a toast, darkens a few pixels).
#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <map>
#include <thread>

namespace quillaro::testing {

class ScreenFrames {
public:
    // Starts reading `area` of the screen (its own pixels) at once.
    explicit ScreenFrames(const QRect& area) : area_(area) { thread_ = std::thread([this] { run(); }); }
    ~ScreenFrames() { stop(); }
    ScreenFrames(const ScreenFrames&) = delete;
    ScreenFrames& operator=(const ScreenFrames&) = delete;

    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }

    // Frames read so far, the first one among them.
    int frames() const { return frames_; }
    bool failed() const { return failed_; }

    // Once stopped: the most pixels of `within` (the area's own
    // coordinates) one frame showed darker than the first frame and the
    // last, and how many frames showed any. With QV_FRAMES_DIR set, the
    // first, the worst and the last frame are kept there to look at, as
    // `name`-first.png, -black.png and -last.png.
    struct Black {
        int most = 0;
        int frames = 0;
    };
    Black black(const QRegion& within, const QString& name) const {
        Black found;
        size_t worst = 0;
        for (size_t i = 0; i < darkened_.size(); ++i) {
            int count = 0;
            for (const Pixel& pixel : darkened_[i])
                count += darker(pixel.colour, last_.pixel(pixel.at)) && within.contains(pixel.at);
            found.frames += count > 0;
            if (count > found.most) {
                found.most = count;
                worst = i;
            }
        }
        if (const char* folder = ::getenv("QV_FRAMES_DIR")) {
            const QString path = QStringLiteral("%1/%2-").arg(QString::fromLocal8Bit(folder), name);
            first_.save(path + QStringLiteral("first.png"));
            if (found.most > 0) worstFrames_.at(worst).save(path + QStringLiteral("black.png"));
            last_.save(path + QStringLiteral("last.png"));
        }
        return found;
    }

private:
    struct Pixel {
        QPoint at;
        QRgb colour;
    };
    // Darker in every channel than colour rounding and smoothing make.
    static bool darker(QRgb pixel, QRgb than) {
        return qRed(pixel) < qRed(than) - 24 && qGreen(pixel) < qGreen(than) - 24 && qBlue(pixel) < qBlue(than) - 24;
    }

    void run() {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_connection_has_error(connection)
                                      ? xcb_window_t(XCB_WINDOW_NONE)
                                      : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        while (!stopping_) {
            QImage frame = root == XCB_WINDOW_NONE ? QImage() : read(connection, root);
            if (frame.isNull()) {
                failed_ = true;
                ++frames_;  // a waiter learns at once
                break;
            }
            if (first_.isNull()) first_ = frame;
            // The pixels darker than the first frame's; the last frame, read
            // once the screen has settled, is weighed at the end.
            std::vector<Pixel> darkened;
            for (int y = 0; y < frame.height(); ++y) {
                const auto* shown = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
                const auto* before = reinterpret_cast<const QRgb*>(first_.constScanLine(y));
                for (int x = 0; x < frame.width(); ++x)
                    if (darker(shown[x], before[x])) darkened.push_back({QPoint(x, y), shown[x]});
            }
            if (!darkened.empty()) worstFrames_[darkened_.size()] = frame;
            darkened_.push_back(std::move(darkened));
            last_ = std::move(frame);
            ++frames_;
        }
        xcb_disconnect(connection);
    }

    QImage read(xcb_connection_t* connection, xcb_window_t root) const {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(area_.x()),
                                              int16_t(area_.y()), uint16_t(area_.width()),
                                              uint16_t(area_.height()), ~0u),
                                nullptr),
            &std::free);
        // A screen of 24 bits a pixel, each in 32: as QImage's RGB32 holds them.
        if (!reply || reply->depth != 24 ||
            xcb_get_image_data_length(reply.get()) != area_.width() * area_.height() * 4)
            return {};
        QImage image(area_.size(), QImage::Format_RGB32);
        std::memcpy(image.bits(), xcb_get_image_data(reply.get()), size_t(image.sizeInBytes()));
        return image;
    }

    const QRect area_;
    std::thread thread_;
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> failed_ = false;
    std::atomic<int> frames_ = 0;
    // Read on the thread; looked at once it has stopped.
    QImage first_, last_;
    std::vector<std::vector<Pixel>> darkened_;  // frame by frame
    std::map<size_t, QImage> worstFrames_;     // the frames with any
};

}  // namespace quillaro::testing
