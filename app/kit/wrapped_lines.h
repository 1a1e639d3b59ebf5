// Text wrapped at word boundaries into at most a number of lines; when more
// would follow, the last shown line ends with "…". Line breaks in the text
// start new lines.
#pragma once

#include <QFont>
#include <QStringList>

namespace quillaro::app {

QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines);

}  // namespace quillaro::app
