#include "app/kit/wrapped_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace quillaro::app {

namespace {

// French writes a space before "?", "!", ":", ";" and "»", and Qt breaks the
// line at that space, leaving the mark alone on the next line. The space
// becomes a no-break one of the same width.
void keepClosingMarksOnTheirLine(QString& text) {
    static const QString marks = QStringLiteral("?!:;\u00BB");
    for (qsizetype i = 1; i < text.size(); ++i)
        if (marks.contains(text.at(i)) && text.at(i - 1) == QLatin1Char(' ')) text[i - 1] = QChar::Nbsp;
}

}  // namespace

QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines) {
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    keepClosingMarksOnTheirLine(flat);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int end = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (end < flat.size() && !lines.isEmpty() && !flat.mid(end).trimmed().isEmpty())
        lines.back() = QFontMetricsF(font).elidedText(lines.back() + QStringLiteral("…"), Qt::ElideRight, width);
    return lines;
}

}  // namespace quillaro::app
