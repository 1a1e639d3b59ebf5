#include "app/settings/page_label.h"

namespace quillaro::app {

QLabel* pageLabel(const QString& text, const QFont& font, const QColor& color, bool wraps, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wraps);
    label->setAttribute(Qt::WA_TranslucentBackground);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace quillaro::app
