/*
 * Makes plain-text labels and changes them later. Wrapping labels hold text altered by
 * keepPathsWhole, so callers should read it with pageText and not from the label directly.
 */
#include "app/settings/page_label.h"

#include "app/look/whole_paths.h"

namespace quillaro::app {

QLabel* pageLabel(const QString& text, const QFont& font, const QColor& color, bool wraps, QWidget* parent) {
    auto* label = new QLabel(wraps ? keepPathsWhole(text) : text, parent);
    // Qt's default format guesses, and would render text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wraps);
    label->setAttribute(Qt::WA_TranslucentBackground);
    setLabelColor(label, color);
    return label;
}

// The label's own wrap flag decides, so new text is treated just as pageLabel treated the first.
void setPageText(QLabel* label, const QString& text) { label->setText(label->wordWrap() ? keepPathsWhole(text) : text); }

QString pageText(const QLabel* label) { return withoutJoiners(label->text()); }

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace quillaro::app
