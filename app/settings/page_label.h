// A label of the pages: plain text (never markup) in one font and colour,
// on one line or wrapping onto as many as it needs, never inside a path.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace quillaro::app {

QLabel* pageLabel(const QString& text, const QFont& font, const QColor& color, bool wraps = false,
                  QWidget* parent = nullptr);
// Changes the text of a label made by pageLabel.
void setPageText(QLabel* label, const QString& text);
// The text of a label made by pageLabel, as it was given.
QString pageText(const QLabel* label);
// Changes the colour of a label made by pageLabel.
void setLabelColor(QLabel* label, const QColor& color);

}  // namespace quillaro::app
