// FittedLabel: plain text in the space it is given: wrapped into at most a
// few lines, the last ending in "…" when more would follow, or on one line
// cut at its end, or at its start so its end (a file's name) stays. It can
// be selected.
#pragma once

#include <QLabel>

namespace quillaro::app {

class FittedLabel : public QLabel {
public:
    enum class Fit { lines, tailCut, headCut };

    FittedLabel(const QString& text, const QFont& font, const QColor& color, Fit fit, int maxLines,
                QWidget* parent = nullptr);

    QString fullText() const { return full_; }
    void setFullText(const QString& text);

    bool hasHeightForWidth() const override { return fit_ == Fit::lines; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString shownAt(int width) const;

    QString full_;
    Fit fit_;
    int maxLines_;
};

}  // namespace quillaro::app
