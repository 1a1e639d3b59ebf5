/*
 * Paints a widget into a device that keeps only its text, then judges that text as a reader would
 * see it. drawnTexts() renders onto a TextDevice, whose TextRecorder notes each run under the
 * transform then in force, and scales the result back to logical coordinates. showsWhole() makes
 * that pass itself, while showsInOrder() takes runs already collected and sorts the places of the
 * wanted parts by line and from the left.
 */
#include "app_support/drawn_texts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// A paint engine that draws nothing and keeps every text item it is given.
class TextRecorder : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating one, which could turn text into paths
    // or images that drawTextItem() does not see.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override {
        // Remembered here because drawTextItem() gets its point untransformed and no state with
        // it.
        if (changed.state() & QPaintEngine::DirtyTransform) transform_ = changed.transform();
    }
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        // `at` is the start of the baseline, so the box begins one ascent above it. Text at (10,
        // 20) with ascent 9, descent 3 and width 40 gives (10, 11) 40x12; a scale of 2 stores (20,
        // 22) 80x24 and baseline 40.
        const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.push_back({item.text(), transform_.mapRect(box), transform_.map(at).y()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

    std::vector<DrawnText> texts;

private:
    QTransform transform_;
};

// A device the size of the widget at the ratio, at the logical resolution of
// the widget's own screen: a font sized in points takes the size there that
// it takes on that screen.
class TextDevice : public QPaintDevice {
public:
    TextDevice(QSize size, qreal ratio, int dpi) : size_(size), ratio_(ratio), dpi_(dpi) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<DrawnText>& texts() { return engine_.texts; }

protected:
    // Sizes are in device pixels, and the millimetres follow from them and the dpi: 200 wide at
    // ratio 2 and 96 dpi is 400 pixels and 106 mm.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return qRound(size_.width() * ratio_);
        case PdmHeight: return qRound(size_.height() * ratio_);
        case PdmWidthMM: return qRound(size_.width() * ratio_ * 25.4 / dpi_);
        case PdmHeightMM: return qRound(size_.height() * ratio_ * 25.4 / dpi_);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi_;
        case PdmDevicePixelRatio: return qRound(ratio_);
        case PdmDevicePixelRatioScaled: return qRound(ratio_ * devicePixelRatioFScale());
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    QSize size_;
    qreal ratio_;
    int dpi_;
    mutable TextRecorder engine_;
};

}  // namespace

std::vector<DrawnText> drawnTexts(QWidget& widget, qreal ratio) {
    TextDevice device(widget.size(), ratio, widget.logicalDpiY());
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    // The recorder sees device pixels; the tests think in the widget's points.
    std::vector<DrawnText> texts = std::move(device.texts());
    for (DrawnText& drawn : texts) {
        drawn.box = QRectF(drawn.box.topLeft() / ratio, drawn.box.size() / ratio);
        drawn.baseline /= ratio;
    }
    return texts;
}

::testing::AssertionResult showsInOrder(const std::vector<DrawnText>& texts, const QStringList& parts) {
    // The defaulted comparison follows the order of the members, so that order is the reading
    // order: line, left edge of the run, place within it.
    struct Place {
        double line, x, within;
        int part;
        auto operator<=>(const Place&) const = default;
    };
    auto rightToLeft = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) {
            return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
        });
    };
    // Runs whose baselines are this close stand on one line.
    std::vector<double> lines;
    // Gives the first baseline seen on the line, so that its runs compare equal when sorted.
    // Baselines 20 and 22 both give 20, while 24 opens a new line.
    auto lineOf = [&](double baseline) {
        for (double line : lines)
            if (std::abs(line - baseline) < 3) return line;
        lines.push_back(baseline);
        return baseline;
    };
    std::vector<Place> places;
    for (const DrawnText& run : texts) {
        const double line = lineOf(run.baseline);
        // Each occurrence counts, overlapping ones too. In a right-to-left run the index is
        // negated: parts at 0 and 6 sort as 0 and -6, so the later one comes first from the left.
        for (int part = 0; part < parts.size(); ++part)
            for (qsizetype at = run.text.indexOf(parts[part]); at >= 0; at = run.text.indexOf(parts[part], at + 1))
                places.push_back({line, run.box.x(), rightToLeft(run.text) ? -double(at) : double(at), part});
    }
    std::sort(places.begin(), places.end());
    QStringList seen;
    bool ordered = places.size() >= std::min<size_t>(2, parts.size()) && places.front().part == 0;
    for (size_t i = 0; i < places.size(); ++i) {
        seen << parts[places[i].part];
        // After the first place, each must hold the next part or begin again at part 0: 0 1 0 1 2
        // passes, 0 2 and 0 1 1 fail.
        if (i > 0 && places[i].part != places[i - 1].part + 1 && places[i].part != 0) ordered = false;
    }
    if (ordered) return ::testing::AssertionSuccess();
    QString drawn;
    for (const DrawnText& run : texts) drawn += QStringLiteral("[%1 @%2,%3] ").arg(run.text).arg(run.box.x()).arg(run.baseline);
    return ::testing::AssertionFailure() << "seen from the left: " << seen.join(" | ").toStdString()
                                         << "\nwanted: " << parts.join(" | ").toStdString()
                                         << "\ndrawn: " << drawn.toStdString();
}

::testing::AssertionResult showsWhole(QWidget& widget, qreal ratio, const QString& text) {
    QString shown;
    for (const DrawnText& drawn : drawnTexts(widget, ratio)) shown += drawn.text + QLatin1Char(' ');
    // With one space between runs, "Open the" and "settings" on two lines match "Open the
    // settings". `text` is searched for as given, so it must have single spaces itself.
    shown = shown.simplified();
    if (shown.contains(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at ratio " << ratio << ", \"" << text.toStdString()
                                         << "\" is not shown whole in: " << shown.toStdString();
}
