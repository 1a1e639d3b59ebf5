/*
 * Renders widgets to images, waits for their animations to rest, and compares the images with
 * stored PNGs. matchesGoldens() renders at two ratios and passes each picture to matchesGolden(),
 * which either writes it as the new golden or has looksAlike() judge it and saves it on failure.
 * The judgement goes from size to probes to the share of differing pixels to the largest patch,
 * and stops at the first that fails. The waiting functions are separate, so a test calls them
 * before it renders.
 */
#include "app_support/golden.h"

#include "app/kit/animator.h"

#include <stdlib.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <set>
#include <cstdlib>

namespace {

// Only the exact value 1 counts; with the variable unset, or set to 0 or true, pictures are
// compared.
bool updating() {
    const char* value = ::getenv("QV_UPDATE_GOLDENS");
    return value && QByteArray(value) == "1";
}

QString goldenPath(const QString& folder, const QString& name) {
    return QStringLiteral(QV_SOURCE_DIR "/tests/app/%1/golden/%2.png").arg(folder, name);
}

QString failurePath(const QString& folder, const QString& name) {
    return QStringLiteral(QV_BIN_DIR "/golden-failures/%1/%2.png").arg(folder, name);
}

bool save(const QImage& image, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage plain = image;
    plain.setDevicePixelRatio(1);  // a PNG carries no ratio; the name says it
    return plain.save(path, "PNG");
}

int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// How far `value` lies outside the range each channel takes in the 3×3
// neighbourhood of (x, y) in `other`.
int outsideNeighbourhood(QRgb value, const QImage& other, int x, int y) {
    // The range starts inside out, so the first neighbour sets both ends. Rows are read as QRgb,
    // so `other` must have 32-bit pixels.
    int low[4] = {255, 255, 255, 255}, high[4] = {0, 0, 0, 0};
    for (int ny = std::max(0, y - 1); ny <= std::min(other.height() - 1, y + 1); ++ny) {
        const QRgb* line = reinterpret_cast<const QRgb*>(other.constScanLine(ny));
        for (int nx = std::max(0, x - 1); nx <= std::min(other.width() - 1, x + 1); ++nx) {
            const int channels[4] = {qRed(line[nx]), qGreen(line[nx]), qBlue(line[nx]), qAlpha(line[nx])};
            for (int c = 0; c < 4; ++c) {
                low[c] = std::min(low[c], channels[c]);
                high[c] = std::max(high[c], channels[c]);
            }
        }
    }
    const int own[4] = {qRed(value), qGreen(value), qBlue(value), qAlpha(value)};
    int outside = 0;
    // For a range of 100 to 140, the values 150 and 90 are both 10 outside and 120 is 0.
    for (int c = 0; c < 4; ++c) outside = std::max({outside, low[c] - own[c], own[c] - high[c]});
    return outside;
}

struct Differences {
    QImage mask;  // 1 where the pictures differ
    qint64 count = 0;
    int worst = 0;
};

Differences differences(const QImage& actual, const QImage& expected, int channel) {
    Differences found{QImage(actual.size(), QImage::Format_Grayscale8)};
    // A new QImage has uninitialised pixels, which largestPatch() would take for marks.
    found.mask.fill(0);
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        uchar* mark = found.mask.scanLine(y);
        for (int x = 0; x < actual.width(); ++x) {
            const int d = channelDifference(a[x], e[x]);
            // Taken before the tolerance is applied, so `worst` may come from a pixel that passes.
            found.worst = std::max(found.worst, d);
            if (d <= channel) continue;
            // One direction is not enough. Where a hairline of 90 on a surface of 30 is missing,
            // the actual 30 still lies in the golden's range of 30 to 90, but the golden's 90 is
            // 60 outside the actual range of 30 to 30, so the pixel is marked.
            if (outsideNeighbourhood(a[x], expected, x, y) <= channel &&
                outsideNeighbourhood(e[x], actual, x, y) <= channel)
                continue;
            mark[x] = 1;
            ++found.count;
        }
    }
    return found;
}

// The largest patch of touching (also corner to corner) marked pixels, and one of its pixels.
std::pair<qint64, QPoint> largestPatch(QImage mask) {
    qint64 largest = 0;
    QPoint where;
    std::vector<QPoint> stack;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            if (!mask.scanLine(y)[x]) continue;
            qint64 size = 0;
            // Pixels are cleared as they are pushed, not when popped, so none is stacked or
            // counted twice. `mask` is this function's own copy, so the caller's marks stay.
            mask.scanLine(y)[x] = 0;
            stack.push_back({x, y});
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++size;
                for (int ny = std::max(0, p.y() - 1); ny <= std::min(mask.height() - 1, p.y() + 1); ++ny)
                    for (int nx = std::max(0, p.x() - 1); nx <= std::min(mask.width() - 1, p.x() + 1); ++nx)
                        if (uchar& marked = mask.scanLine(ny)[nx]) {
                            marked = 0;
                            stack.push_back({nx, ny});
                        }
            }
            // Among patches of equal size the first in scan order wins, and `where` is its first
            // pixel from the top. Without marks the result is 0 at (0, 0).
            if (size > largest) {
                largest = size;
                where = {x, y};
            }
        }
    return {largest, where};
}

}  // namespace

int worstDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) worst = std::max(worst, channelDifference(a.pixel(x, y), b.pixel(x, y)));
    return worst;
}

::testing::AssertionResult looksAlike(const QImage& image, const QImage& golden, GoldenTolerance tolerance,
                                      const QString& name) {
    // One unpremultiplied 32-bit format for both lets differences() read rows as QRgb and compares
    // a premultiplied rendering with a loaded PNG in the same terms.
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    const QImage expected = golden.convertToFormat(QImage::Format_ARGB32);
    // Checked first because the steps below use the same coordinates in both pictures.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << name.toStdString() << ": size " << actual.width() << "x"
                                             << actual.height() << ", golden " << expected.width() << "x"
                                             << expected.height();
    const qreal ratio = image.devicePixelRatio();
    for (const QRectF& probe : tolerance.probes) {
        // The area grows outwards to whole pixels and is clipped to the picture: a probe from x
        // 10.3, 4 wide, at ratio 2 spans 20.6 to 28.6 and checks pixels 20 to 28. No neighbourhood
        // allowance applies here.
        const QRect area = QRectF(probe.topLeft() * ratio, probe.size() * ratio).toAlignedRect() & actual.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (channelDifference(actual.pixel(x, y), expected.pixel(x, y)) > tolerance.channel)
                    return ::testing::AssertionFailure()
                           << name.toStdString() << ": the probe at (" << probe.x() << ", " << probe.y() << ") "
                           << probe.width() << "x" << probe.height() << " differs at device pixel (" << x << ", "
                           << y << ")";
    }
    const Differences found = differences(actual, expected, tolerance.channel);
    // Rounded down: a share of 0.01 of 150x101 pixels allows 151.
    const qint64 allowed = qint64(tolerance.fraction * actual.width() * actual.height());
    if (found.count > allowed)
        return ::testing::AssertionFailure() << name.toStdString() << ": " << found.count
                                             << " pixels differ (allowed " << allowed << ", worst channel "
                                             << found.worst << ")";
    const auto [patch, at] = largestPatch(found.mask);
    // Logical area grows with the square of the ratio, so 12 allows 48 device pixels at ratio 2.
    // This catches what the share lets through: on 150x101 pixels at ratio 1, 151 scattered ones
    // pass but 13 touching ones fail.
    const qint64 allowedPatch = qint64(tolerance.patch * ratio * ratio);
    if (patch > allowedPatch)
        return ::testing::AssertionFailure() << name.toStdString() << ": " << patch
                                             << " touching pixels differ around device pixel (" << at.x() << ", "
                                             << at.y() << ") (allowed " << allowedPatch << ")";
    return ::testing::AssertionSuccess();
}

QImage renderAt(QWidget& widget, qreal ratio) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The image starts uninitialised, and DrawChildren alone leaves out the window background, so
    // places nothing paints on must be cleared here.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

namespace {

// Whether no animator under the widget runs for a move.
bool framesRest(const QWidget& widget) {
    // The search goes through all descendants; a widget without animators counts as resting.
    const auto animators = widget.findChildren<quillaro::app::Animator*>();
    return std::none_of(animators.begin(), animators.end(),
                        [](const quillaro::app::Animator* a) { return a->running() && !a->steady(); });
}

}  // namespace

bool framesSettled(QWidget& widget) {
    return QTest::qWaitFor([&] { return framesRest(widget); });
}

bool settlesOnClock(QWidget& widget, const std::function<void(double)>& advance, double limit) {
    using quillaro::app::Animator;
    constexpr double step = 0.1;
    for (double moved = 0; moved < limit; moved += step) {
        // The clock moves before the first check, so even a resting widget gets one step.
        advance(step);
        // Every animator that runs draws this moment before the clock moves
        // on, those its frames start too: each step ends the same however
        // busy the machine.
        std::set<const Animator*> watched, framed;
        // These sets and connections are new for each step, so a frame drawn in an earlier one
        // does not count for this one.
        std::vector<QMetaObject::Connection> watches;
        const bool drawn = QTest::qWaitFor([&] {
            bool all = true;
            // The children are listed again at each poll, so an animator created during the step
            // is watched too.
            for (Animator* animator : widget.findChildren<Animator*>()) {
                if (watched.insert(animator).second)
                    watches.push_back(
                        QObject::connect(animator, &Animator::frame, [&framed, animator] { framed.insert(animator); }));
                // Steady animators must draw as well while they run; one that stops no longer
                // holds up the step.
                if (animator->running() && !framed.count(animator)) all = false;
            }
            return all;
        });
        // The connected lambdas refer to `framed`, which ends with this step, so they are cut
        // before either return.
        for (const auto& watch : watches) QObject::disconnect(watch);
        if (!drawn) return false;
        if (framesRest(widget)) return true;
    }
    return false;
}

bool settles(QWidget& widget) {
    if (!framesSettled(widget)) return false;
    QImage last;
    return QTest::qWaitFor([&] {
        QImage now = renderAt(widget, 1);
        // `last` starts as a null image, so the first picture of a widget with any size matches
        // nothing and at least two are rendered.
        const bool still = now == last;
        last = std::move(now);
        return still;
    });
}

::testing::AssertionResult matchesGolden(const QImage& image, const QString& folder, const QString& name,
                                         GoldenTolerance tolerance) {
    const QString path = goldenPath(folder, name);
    // Handled before the golden is read, so updating also works where none exists yet.
    if (updating()) {
        if (!save(image, path)) return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    const QImage expected(path);
    if (expected.isNull()) {
        const QString failed = failurePath(folder, name);
        save(image, failed);
        return ::testing::AssertionFailure() << "no golden " << path.toStdString() << " (rendered: "
                                             << failed.toStdString() << "; QV_UPDATE_GOLDENS=1 writes it)";
    }
    auto alike = looksAlike(image, expected, tolerance, name);
    if (!alike) {
        const QString failed = failurePath(folder, name);
        save(image, failed);
        alike << "; rendered: " << failed.toStdString();
    }
    return alike;
}

::testing::AssertionResult matchesGoldens(QWidget& widget, const QString& folder, const QString& name,
                                          GoldenTolerance tolerance) {
    auto one = matchesGolden(renderAt(widget, 1), folder, name, tolerance);
    // A failure at ratio 1 ends the check, so the @2x picture is then neither compared nor
    // written.
    if (!one) return one;
    return matchesGolden(renderAt(widget, 2), folder, name + QStringLiteral("@2x"), tolerance);
}
