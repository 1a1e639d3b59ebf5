#include "app_support/drawn_texts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace {

// A paint engine that draws nothing and keeps every text item it is given.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override {
        if (changed.state() & QPaintEngine::DirtyTransform) transform_ = changed.transform();
    }
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.push_back({item.text(), transform_.mapRect(box)});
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

// A device the size of the widget at the ratio, in logical pixels of 96 per inch.
class TextDevice : public QPaintDevice {
public:
    TextDevice(QSize size, qreal ratio) : size_(size), ratio_(ratio) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<DrawnText>& texts() { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return qRound(size_.width() * ratio_);
        case PdmHeight: return qRound(size_.height() * ratio_);
        case PdmWidthMM: return qRound(size_.width() * ratio_ * 25.4 / 96);
        case PdmHeightMM: return qRound(size_.height() * ratio_ * 25.4 / 96);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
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
    mutable TextRecorder engine_;
};

}  // namespace

std::vector<DrawnText> drawnTexts(QWidget& widget, qreal ratio) {
    TextDevice device(widget.size(), ratio);
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    // The recorder sees device pixels; the tests think in the widget's points.
    std::vector<DrawnText> texts = std::move(device.texts());
    for (DrawnText& drawn : texts)
        drawn.box = QRectF(drawn.box.topLeft() / ratio, drawn.box.size() / ratio);
    return texts;
}

::testing::AssertionResult showsWhole(QWidget& widget, qreal ratio, const QString& text) {
    QString shown;
    for (const DrawnText& drawn : drawnTexts(widget, ratio)) shown += drawn.text + QLatin1Char(' ');
    shown = shown.simplified();
    if (shown.contains(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at ratio " << ratio << ", \"" << text.toStdString()
                                         << "\" is not shown whole in: " << shown.toStdString();
}
