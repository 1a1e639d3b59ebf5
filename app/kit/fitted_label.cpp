#include "app/kit/fitted_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "app/kit/wrapped_lines.h"

namespace quillaro::app {

QString elidedKeepingEnd(const QFontMetricsF& metrics, const QString& text, qsizetype kept, double width) {
    kept = std::clamp<qsizetype>(kept, 0, text.size());
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString end = text.right(kept);
    const QString lead = metrics.elidedText(text.chopped(kept), Qt::ElideRight, width - metrics.horizontalAdvance(end));
    if (lead.size() > 1) return lead + end;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

QString elidedAtEnd(const QFontMetricsF& metrics, const QString& text, double width) {
    const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    if (cut == text || !cut.endsWith(QChar(0x2026))) return cut;
    // A neutral "…" takes the paragraph's direction, away from the letters
    // it cuts when theirs differs: a mark of theirs after it keeps it by them.
    for (qsizetype i = cut.size() - 2; i >= 0; --i) {
        const QChar::Direction direction = cut.at(i).direction();
        if (direction == QChar::DirR || direction == QChar::DirAL) return cut + QChar(0x200F);  // right-to-left mark
        if (direction == QChar::DirL) return cut + QChar(0x200E);                               // left-to-right mark
    }
    return cut;
}

void paintLine(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    painter.save();
    painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(box, alignment | Qt::AlignAbsolute | Qt::TextSingleLine,
                     elidedAtEnd(QFontMetricsF(painter.font()), text, box.width()));
    painter.restore();
}

FittedLabel::FittedLabel(const QString& text, const QFont& font, const QColor& color, Fit fit, int maxLines,
                         QWidget* parent)
    : QLabel(parent), full_(text), fit_(fit), maxLines_(std::max(maxLines, 1)) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
    setForegroundRole(QPalette::WindowText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(fit == Fit::lines);
    setSizePolicy(policy);
    setFullText(text);
}

void FittedLabel::setFullText(const QString& text) { setParts({text}, {}); }

void FittedLabel::setFullText(const QStringList& parts, const QString& joint) { setParts(parts, joint); }

void FittedLabel::setParts(const QStringList& parts, const QString& joint) {
    parts_.clear();
    for (const QString& part : parts)
        if (!part.isEmpty()) parts_.append(part);
    joint_ = joint;
    full_ = parts_.join(joint);
    if (parts_.size() < 2) parts_.clear();
    setAccessibleName(full_);
    // A line cut short names the whole under the pointer.
    setToolTip(fit_ == Fit::lines ? QString() : full_);
    setText(shownAt(width()));
    updateGeometry();
}

QString FittedLabel::partsShownAt(double width) const {
    // The part that gives way, and what follows it, each stand in an isolate
    // of their own after a left-to-right mark: a folder's letters neither
    // reorder the rest nor turn the line round.
    const auto isolated = [](const QString& text) {
        return text.isEmpty() ? text : QChar(0x2068) + text + QChar(0x2069);  // first strong isolate, pop
    };
    const QFontMetricsF metrics(font());
    for (qsizetype first = 0; first < parts_.size(); ++first) {
        QString rest;
        for (qsizetype i = first + 1; i < parts_.size(); ++i) rest += joint_ + parts_.at(i);
        const QString& part = parts_.at(first);
        const double room = width - metrics.horizontalAdvance(rest);
        QString lead = elidedAtEnd(metrics, part, room);
        if (lead != part && lead.size() < 2 && !rest.isEmpty()) {
            // The eliding leaves a little room over: one letter is measured as it is drawn.
            lead = part.left(1) + QChar(0x2026);
            // Not one letter fits: the part goes whole, with the joint after it.
            if (metrics.horizontalAdvance(lead) > room) continue;
        }
        return QChar(0x200E) + isolated(lead) + isolated(rest);  // left-to-right mark
    }
    return {};
}

QString FittedLabel::shownAt(int width) const {
    if (width <= 0) return full_;
    if (!parts_.isEmpty()) return partsShownAt(width);
    if (fit_ != Fit::lines) {
        QString line = full_;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QFontMetricsF(font()).elidedText(line, fit_ == Fit::headCut ? Qt::ElideLeft : Qt::ElideRight, width);
    }
    // One paragraph broken into lines, not a paragraph per line: its
    // direction is set once, by its first letters, for every line.
    return wrappedLines(full_, font(), width, maxLines_).join(QChar::LineSeparator);
}

// As tall as its shown lines are laid out: a face standing in for a script
// the font lacks may reach further below the baseline (Arabic's dots).
int FittedLabel::heightForWidth(int width) const {
    constexpr double unbroken = 1e6;  // the lines are broken already
    const double spacing = QFontMetricsF(font()).lineSpacing();
    QTextLayout layout(shownAt(std::max(width, 1)), font());
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(unbroken);
        height += std::max(spacing, line.ascent() + line.descent());
    }
    layout.endLayout();
    return int(std::ceil(std::max(height, spacing)));
}

QSize FittedLabel::sizeHint() const {
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(full_))) + 1;
    return {width, heightForWidth(width)};
}

// Cut or wrapped to any width, down to nothing: what stands beside it (a
// status's word) keeps its own.
QSize FittedLabel::minimumSizeHint() const { return {0, int(std::ceil(QFontMetricsF(font()).lineSpacing()))}; }

void FittedLabel::resizeEvent(QResizeEvent* event) {
    const QString shown = shownAt(width());
    if (shown != text()) setText(shown);
    QLabel::resizeEvent(event);
}

}  // namespace quillaro::app
