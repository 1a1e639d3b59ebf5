#include "app_support/golden.h"

#include <stdlib.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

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

}  // namespace

int worstDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) worst = std::max(worst, channelDifference(a.pixel(x, y), b.pixel(x, y)));
    return worst;
}

QImage renderAt(QWidget& widget, qreal ratio) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

::testing::AssertionResult matchesGolden(const QImage& image, const QString& folder, const QString& name,
                                         GoldenTolerance tolerance) {
    const QString path = goldenPath(folder, name);
    if (updating()) {
        if (!save(image, path)) return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    const QString failed = failurePath(folder, name);
    if (expected.isNull()) {
        save(image, failed);
        return ::testing::AssertionFailure() << "no golden " << path.toStdString() << " (rendered: "
                                             << failed.toStdString() << "; QV_UPDATE_GOLDENS=1 writes it)";
    }
    if (expected.size() != actual.size()) {
        save(image, failed);
        return ::testing::AssertionFailure()
               << name.toStdString() << ": size " << actual.width() << "x" << actual.height() << ", golden "
               << expected.width() << "x" << expected.height() << " (rendered: " << failed.toStdString() << ")";
    }
    qint64 differing = 0;
    int worst = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int d = channelDifference(a[x], e[x]);
            worst = std::max(worst, d);
            if (d > tolerance.channel) ++differing;
        }
    }
    const qreal ratio = image.devicePixelRatio();
    for (const QRectF& probe : tolerance.probes) {
        const QRect area = QRectF(probe.topLeft() * ratio, probe.size() * ratio).toAlignedRect() & actual.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (channelDifference(actual.pixel(x, y), expected.pixel(x, y)) > tolerance.channel) {
                    save(image, failed);
                    return ::testing::AssertionFailure()
                           << name.toStdString() << ": the probe at (" << probe.x() << ", " << probe.y() << ") "
                           << probe.width() << "x" << probe.height() << " differs at device pixel (" << x << ", "
                           << y << "); rendered: " << failed.toStdString();
                }
    }
    const qint64 allowed = qint64(tolerance.fraction * actual.width() * actual.height());
    if (differing > allowed) {
        save(image, failed);
        return ::testing::AssertionFailure() << name.toStdString() << ": " << differing
                                             << " pixels differ (allowed " << allowed << ", worst channel "
                                             << worst << "); rendered: " << failed.toStdString();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult matchesGoldens(QWidget& widget, const QString& folder, const QString& name,
                                          GoldenTolerance tolerance) {
    auto one = matchesGolden(renderAt(widget, 1), folder, name, tolerance);
    if (!one) return one;
    return matchesGolden(renderAt(widget, 2), folder, name + QStringLiteral("@2x"), tolerance);
}
