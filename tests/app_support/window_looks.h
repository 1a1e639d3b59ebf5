// How a window of ours shows on the private X desktop, checked against what
// it paints. Without a compositor (openbox alone) the X server's shape of the
// window must be the region it paints, the screen must show its pixels at
// full strength over the backdrop, and no pixel of the window's rectangle
// may show dark where the window over the backdrop is light (the black
// boxes, rims and pills of an unshaped or stale window); only as many
// pixels as a live part (a spinner, a caret) moves between two frames may
// differ. With
// one (scripts/desktop.sh with QV_COMPOSITOR=1) the window stays whole and the
// screen shows its picture over the backdrop, translucency and all.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QBackingStore>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include "app/platform/device_pixels.h"
#include "app/platform/linux/xcb_reply.h"
#include "app/windows/window_shape.h"

namespace quillaro::testing {

// This program's connection to the X server, when it runs on one.
inline xcb_connection_t* x11Connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline bool withCompositor() {
    const char* value = ::getenv("QV_COMPOSITOR");
    return value && std::strcmp(value, "1") == 0;
}

// A plain light window that fills the screen beneath ours.
class Backdrop {
public:
    explicit Backdrop(QColor light = QColor(0xdd, 0xe4, 0xea)) : colour(light) {
        widget_.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                               Qt::WindowDoesNotAcceptFocus);
        widget_.setAttribute(Qt::WA_ShowWithoutActivating);
        QPalette palette;
        palette.setColor(QPalette::Window, colour);
        widget_.setPalette(palette);
        widget_.setAutoFillBackground(true);
        // One row short of the screen: openbox lifts an undecorated window that
        // fills the screen into its full-screen layer, above every window of ours.
        widget_.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -1));
        widget_.show();
        exposed = QTest::qWaitForWindowExposed(&widget_);
        // The server fills what a window above uncovers at once, as a
        // desktop's background does: a picture taken before this program
        // gets to repaint shows the backdrop there, not what was there before.
        if (xcb_connection_t* connection = x11Connection()) {
            const uint32_t pixel = colour.rgb() & 0xffffff;
            xcb_change_window_attributes(connection, xcb_window_t(widget_.winId()), XCB_CW_BACK_PIXEL, &pixel);
            xcb_flush(connection);
        }
    }
    // Takes it away: a click where it was is then one on the desktop, not
    // in a window of this program.
    void hide() { widget_.hide(); }

    const QColor colour;
    bool exposed = false;

private:
    QWidget widget_;
};

// The X server's bounding shape of a window, in its own device pixels.
inline QRegion serverShape(xcb_window_t window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return {};
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING),
                                       nullptr),
        &std::free);
    if (!reply) return {};
    QRegion region;
    const auto* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    return region;
}

// The X server's bounding shape of a top-level window, in its own coordinates.
inline QRegion boundingShape(QWidget& window) {
    const QRegion region = serverShape(xcb_window_t(window.winId()));
    const qreal ratio = window.devicePixelRatioF();
    if (ratio == 1) return region;
    QRegion logical;
    for (const QRect& rect : region) logical += QRectF(QPointF(rect.topLeft()) / ratio, QSizeF(rect.size()) / ratio).toAlignedRect();
    return logical;
}

inline double lightness(QRgb pixel) { return QColor(pixel).lightnessF(); }

// Whether a pixel on the screen stands apart from the one expected there by
// more than smoothing and colour rounding make.
inline bool standsApart(QRgb got, QRgb want) {
    return std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                     std::abs(qBlue(got) - qBlue(want))}) > 48;
}

// What the screen shows over `frame`, one pixel for each of the screen's.
inline QImage screenPicture(const QRect& frame) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The part of the window's picture (device pixels, from its corner) that
// lies on the screen over the backdrop (all of it but its last row).
inline QRect onScreen(const QWidget& window) {
    const QRect frame = window.geometry();
    const QRect seen = frame & QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -1);
    const qreal ratio = window.devicePixelRatioF();
    // Only whole device pixels: at a fractional ratio the edge's own are partly the root's.
    const QRectF device(QPointF(seen.topLeft() - frame.topLeft()) * ratio, QSizeF(seen.size()) * ratio);
    return QRect(QPoint(int(std::ceil(device.left())), int(std::ceil(device.top()))),
                 QPoint(int(std::floor(device.right())) - 1, int(std::floor(device.bottom())) - 1));
}

inline qint64 areaOf(const QRegion& region) {
    qint64 area = 0;
    for (const QRect& rect : region) area += qint64(rect.width()) * rect.height();
    return area;
}

// The window as shown now, against what it paints now.
inline ::testing::AssertionResult looksAsPainted(QWidget& window, const QColor& backdrop) {
    if (!window.isVisible()) return ::testing::AssertionFailure() << "the window is not shown";
    const QRect frame = window.geometry();
    QImage picture = quillaro::app::WindowShape::picture(window);
    picture.setDevicePixelRatio(1);
    picture = picture.scaled(frame.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.fill(backdrop);
    QPainter(&expected).drawImage(QPoint(0, 0), picture);

    const QRegion shape = boundingShape(window);
    if (!withCompositor()) {
        const quillaro::app::WindowShape::Painted cut = quillaro::app::WindowShape::painted(window);
        const QRegion& painted = cut.region;
        // Cut, the window shows its pixels at full strength: that is what the screen
        // must show, so a window hidden under another one fails too.
        QImage solid = cut.shown;
        solid.setDevicePixelRatio(1);
        expected.fill(backdrop);
        QPainter(&expected).drawImage(QPoint(0, 0), solid.scaled(frame.size(), Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation));
        // A live part (a spinner, a blinking caret) may move between the last frame and this
        // picture: a few pixels, where a stale or missing cut is a whole edge or more.
        const QRegion differs = shape.xored(painted);
        if (areaOf(differs) > std::max<qint64>(16, areaOf(painted) / 200))
            return ::testing::AssertionFailure()
                   << "the window's shape is not what it paints: shape " << shape.boundingRect().width() << "x"
                   << shape.boundingRect().height() << "+" << shape.boundingRect().x() << "+"
                   << shape.boundingRect().y() << ", painted " << painted.boundingRect().width() << "x"
                   << painted.boundingRect().height() << "+" << painted.boundingRect().x() << "+"
                   << painted.boundingRect().y() << ", " << differs.rectCount() << " rectangles apart around ("
                   << differs.boundingRect().x() << ", " << differs.boundingRect().y() << ")";
    } else if (shape != QRegion(window.rect())) {
        return ::testing::AssertionFailure() << "the window is shaped under a compositor";
    }

    const QImage shot = screenPicture(frame);
    if (shot.size() != expected.size())
        return ::testing::AssertionFailure() << "the screen's picture is " << shot.width() << "x" << shot.height();
    int dark = 0, apart = 0;
    std::ostringstream first;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb got = shot.pixel(x, y), want = expected.pixel(x, y);
            if (lightness(got) < lightness(want) - 0.3 && ++dark <= 3) first << " (" << x << ", " << y << ")";
            if (standsApart(got, want)) ++apart;
        }
    if (dark > shot.width() * shot.height() / 2000)
        return ::testing::AssertionFailure() << dark << " pixels show dark where the window over the backdrop is light,"
                                             << " first at" << first.str();
    // With a compositor the screen is the picture over the backdrop, soft edges and all.
    if (apart > shot.width() * shot.height() / 100)
        return ::testing::AssertionFailure() << apart << " pixels differ from the window's picture over the backdrop";
    return ::testing::AssertionSuccess();
}

// Two pictures of one size alike pixel for pixel, colour rounding aside;
// else how many pixels stand apart, and the first.
inline ::testing::AssertionResult samePixels(const QImage& shot, const QImage& expected, const char* what) {
    if (shot.size() != expected.size())
        return ::testing::AssertionFailure() << "the screen's picture is " << shot.width() << "x" << shot.height();
    int apart = 0;
    QPoint first;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb got = shot.pixel(x, y), want = expected.pixel(x, y);
            const int worst = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                        std::abs(qBlue(got) - qBlue(want))});
            if (worst > 3 && apart++ == 0) first = {x, y};
        }
    if (apart == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << apart << " pixels differ from " << what << ", first at (" << first.x()
                                         << ", " << first.y() << ")";
}

// The window as shown now against the whole window's picture now, in the
// display's own pixels, at any ratio (a fractional one too, where a window
// pixel's edge falls inside a device pixel): without a compositor the X
// server's cut is the whole window's cut and the screen shows its pixels at
// full strength over the backdrop; with one, its picture over the backdrop.
inline ::testing::AssertionResult showsWholePicture(QWidget& window, const QColor& backdrop) {
    QImage picture = withCompositor() ? quillaro::app::WindowShape::picture(window)
                                      : quillaro::app::WindowShape::painted(window).shown;
    picture.setDevicePixelRatio(1);
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.fill(backdrop);
    QPainter(&expected).drawImage(QPoint(0, 0), picture);
    if (!withCompositor()) {
        const QRegion apart =
            serverShape(xcb_window_t(window.winId()))
                .xored(quillaro::app::deviceRegion(quillaro::app::WindowShape::painted(window).region,
                                                   window.devicePixelRatioF()));
        if (!apart.isEmpty())
            return ::testing::AssertionFailure() << "the shape is not the window's cut: " << apart.rectCount()
                                                 << " rectangles apart around (" << apart.boundingRect().x() << ", "
                                                 << apart.boundingRect().y() << ")";
    }
    return samePixels(screenPicture(window.geometry()), expected, "the whole window's picture");
}

// The four corners of a rounded card of `card` (in the window's own
// coordinates) as the screen shows them: each corner is read along its
// diagonal (and the pixels beside it), from outside in, against the pixel
// just outside it (the backdrop, or the card's shadow over it, which is
// deeper below the card than above). They must turn from that to the card at
// the same depth (the same radius everywhere), and with a compositor through
// an antialiased pixel, not a hard step.
inline ::testing::AssertionResult cornersAlike(QWidget& window, const QRect& card, const QColor& backdrop) {
    const QRect frame = window.geometry();
    // One pixel more on every side: what lies just outside each corner.
    const QImage shot =
        QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x() + card.x() - 1, frame.y() + card.y() - 1, card.width() + 2, card.height() + 2)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    if (shot.size() != card.size() + QSize(2, 2)) return ::testing::AssertionFailure() << "no picture of the card";
    QRgb outside = backdrop.rgb();
    const auto apart = [&](QRgb pixel) {
        return std::max({std::abs(qRed(pixel) - qRed(outside)), std::abs(qGreen(pixel) - qGreen(outside)),
                         std::abs(qBlue(pixel) - qBlue(outside))});
    };
    const int depth = std::min(card.width(), card.height()) / 4;
    // How far from the backdrop the card's inside is, read a quarter in.
    const int inside = apart(shot.pixel(depth, depth));
    if (inside < 60) return ::testing::AssertionFailure() << "the card is too close to the backdrop to tell its edge";
    int reaches[4];
    bool soft[4] = {};
    const QPoint corners[4] = {{1, 1}, {shot.width() - 2, 1}, {1, shot.height() - 2}, {shot.width() - 2, shot.height() - 2}};
    const QPoint steps[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    std::ostringstream seen;
    for (int c = 0; c < 4; ++c) {
        outside = shot.pixel(corners[c] - steps[c]);
        reaches[c] = -1;
        for (int i = 0; i < depth; ++i) {
            const int a = apart(shot.pixel(corners[c] + i * steps[c]));
            // Its neighbour along the row lies half a diagonal step further in: an
            // antialiased edge, which spans about a pixel, shows partly in one of them.
            const int next = apart(shot.pixel(corners[c] + i * steps[c] + QPoint(steps[c].x(), 0)));
            for (const int b : {a, next})
                if (b > inside / 8 && b < inside * 7 / 8) soft[c] = true;
            if (a >= inside / 2) {
                reaches[c] = i;
                break;
            }
        }
        seen << " " << reaches[c] << (soft[c] ? "~" : "|");
    }
    for (int c = 0; c < 4; ++c) {
        if (reaches[c] < 0 || std::abs(reaches[c] - reaches[0]) > 1)
            return ::testing::AssertionFailure() << "the corners reach the card at different depths:" << seen.str();
        if (withCompositor() && !soft[c])
            return ::testing::AssertionFailure() << "a corner shows a hard step under a compositor:" << seen.str();
    }
    return ::testing::AssertionSuccess();
}

// How many pixels of `area` stand apart between what the screen showed and
// what was expected there. With QV_FRAMES_DIR set, both pictures are kept
// there as `name`-shown.png and `name`-expected.png, to look at.
inline int pixelsApart(const QImage& shown, const QImage& expected, const QRect& area, const QString& name) {
    if (const char* folder = ::getenv("QV_FRAMES_DIR")) {
        shown.save(QStringLiteral("%1/%2-shown.png").arg(QString::fromLocal8Bit(folder), name));
        expected.save(QStringLiteral("%1/%2-expected.png").arg(QString::fromLocal8Bit(folder), name));
    }
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += standsApart(shown.pixel(x, y), expected.pixel(x, y));
    return count;
}

// Whether every window around ours (a window manager's frame) shows over
// ours what ours shows: a frame cut to an older shape of the window is behind.
inline bool framesCaughtUp(QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    const auto id = xcb_window_t(window.winId());
    const QRegion shape = serverShape(id);
    QPoint offset;
    for (xcb_window_t child = id;;) {
        auto tree = quillaro::app::xcbReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, child), nullptr));
        auto geometry =
            quillaro::app::xcbReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, child), nullptr));
        if (!tree || !geometry) return false;
        if (tree->parent == tree->root) return true;
        offset += QPoint(geometry->x + geometry->border_width, geometry->y + geometry->border_width);
        child = tree->parent;
        const QRegion mine = shape.translated(offset);
        // Cut like ours, or not cut over ours at all.
        const QRegion over = serverShape(child) & mine.boundingRect();
        if (over != mine && over != QRegion(mine.boundingRect())) return false;
    }
}

// Counts the paints of a view, to step through its frames: next() returns
// once the view has painted a frame since the last call and the window
// manager has caught up with it (false when no frame came: it has settled).
// whole() tells whether that frame repainted all of the view, not only a
// part of it that changed on its own.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget& view) : view_(view) { view.installEventFilter(this); }

    bool whole() const { return whole_; }

    bool next(int waitMs = 500) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        // Only until the frame is painted and shown: the window's later
        // events would repaint what the frame left behind.
        while (painted_ == seen_ && std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (painted_ == seen_) return false;
        seen_ = painted_;
        whole_ = std::exchange(wholeSince_, false);
        // Then as long as the window manager takes to catch up, with the window left alone.
        for (int wait = 0; wait < 500 && !framesCaughtUp(*view_.window()); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        ++painted_;
        if ((QRegion(view_.rect()) - static_cast<QPaintEvent*>(event)->region()).isEmpty()) wholeSince_ = true;
        return false;
    }

private:
    QWidget& view_;
    int painted_ = 0, seen_ = 0;
    bool wholeSince_ = false, whole_ = false;
};

// The screen over the window against the frame it last showed (its store):
// inside the server's cut the store's pixels, outside it the backdrop; with
// a compositor the store over the backdrop. How many pixels stand apart, and where.
inline ::testing::AssertionResult screenShowsFrame(QWidget& window, const QColor& backdrop) {
    QPaintDevice* device = window.backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image) return ::testing::AssertionFailure() << "no store";
    const QImage store = static_cast<QImage*>(device)->copy();
    const QRegion shape = serverShape(xcb_window_t(window.winId()));
    QImage expected(store.size(), QImage::Format_RGB32);
    expected.fill(backdrop);
    if (withCompositor()) {
        QPainter(&expected).drawImage(QPoint(0, 0), store);
    } else {
        QPainter painter(&expected);
        painter.setClipRegion(shape);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), store);
    }
    const QRect frame = window.geometry();
    QImage shot = screenPicture(frame);
    shot.setDevicePixelRatio(1);
    if (shot.size() != expected.size()) return ::testing::AssertionFailure() << "no picture of the window";
    // A window may reach past the screen's edge: what lies beyond is not shown.
    const QRect seen = onScreen(window);
    QRegion apart;
    int count = 0;
    for (int y = seen.top(); y <= seen.bottom(); ++y)
        for (int x = seen.left(); x <= seen.right(); ++x) {
            if (standsApart(shot.pixel(x, y), expected.pixel(x, y))) {
                ++count;
                apart += QRect(x, y, 1, 1);
            }
        }
    if (count <= 16) return ::testing::AssertionSuccess();
    const QRect where = apart.boundingRect();
    const QRect cut = shape.boundingRect();
    return ::testing::AssertionFailure() << count << " pixels are not the frame's, within " << where.width() << "x"
                                         << where.height() << "+" << where.x() << "+" << where.y()
                                         << " device pixels (the window's cut is within " << cut.width() << "x"
                                         << cut.height() << "+" << cut.x() << "+" << cut.y() << ")";
}

// Waits until the window shows as it paints (it may still be moving); the
// last answer when it never does.
inline ::testing::AssertionResult showsAsPainted(QWidget* window, const QColor& backdrop) {
    if (!window) return ::testing::AssertionFailure() << "no window";
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    const bool looked = QTest::qWaitFor([&] { return bool(last = looksAsPainted(*window, backdrop)); }, 10000);
    return looked ? ::testing::AssertionSuccess() : last;
}

}  // namespace quillaro::testing
