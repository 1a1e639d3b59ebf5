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
    // One line of `parts` joined by `joint`, each set apart in its own
    // direction (a folder named in Hebrew or Arabic). The first gives way
    // first: cut at its end down to one letter, then gone with the joint
    // after it; then the next, and the last, alone, is cut at its end. Empty
    // parts are left out. Only for Fit::tailCut.
    void setFullText(const QStringList& parts, const QString& joint);

    bool hasHeightForWidth() const override { return fit_ == Fit::lines; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setParts(const QStringList& parts, const QString& joint);
    QString shownAt(int width) const;
    QString partsShownAt(double width) const;

    QString full_;
    QStringList parts_;  // more than one: the line's parts, in the order they give way
    QString joint_;
    Fit fit_;
    int maxLines_;
};

}  // namespace quillaro::app
