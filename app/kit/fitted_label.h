// FittedLabel: plain text in the space it is given: wrapped into at most a
// few lines, the last ending in "…" when more would follow, or on one line
// cut at its end, or at its start so its end (a file's name) stays. It can
// be selected. Its lines are one paragraph, in the direction of its first
// letters. paintLine paints one line fitted the same way.
#pragma once

#include <QLabel>
#include <QRectF>

class QFontMetricsF;
class QPainter;

namespace quillaro::app {

// `text` cut with "…" to `width` on one line, its last `kept` characters
// whole: what comes before them gives way first, down to one letter; when
// even that does not fit, the whole is cut at its end.
QString elidedKeepingEnd(const QFontMetricsF& metrics, const QString& text, qsizetype kept, double width);

// `text` cut at its end to `width`, the "…" taking the direction of the
// letters it follows so that it shows where they stop.
QString elidedAtEnd(const QFontMetricsF& metrics, const QString& text, double width);

// Paints `text` on one line of `box` in the painter's font, laid out in the
// direction of its first strong letter (a title in Hebrew or Arabic reads
// from the right) and cut with elidedAtEnd: for right-to-left text the "…"
// stands on the left. `alignment` keeps its sides whatever the direction.
void paintLine(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

class FittedLabel : public QLabel {
public:
    enum class Fit { lines, tailCut, headCut };

    FittedLabel(const QString& text, const QFont& font, const QColor& color, Fit fit, int maxLines,
                QWidget* parent = nullptr);

    QString fullText() const { return full_; }
    void setFullText(const QString& text);
    // One line of two parts: `lead` set apart in its own direction (a
    // folder named in Hebrew or Arabic) and cut at its end first, `end`
    // kept whole after it. Where the lead has no room for a letter it goes
    // whole, and so does what `end` starts with to join it (" · "). Only
    // for Fit::tailCut.
    void setFullText(const QString& lead, const QString& end);

    bool hasHeightForWidth() const override { return fit_ == Fit::lines; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setParts(const QString& text, const QString& end);
    QString shownAt(int width) const;
    // The end without what joins it to the lead.
    QString endAlone() const;

    QString full_;
    QString end_;  // kept whole after the rest
    Fit fit_;
    int maxLines_;
};

}  // namespace quillaro::app
