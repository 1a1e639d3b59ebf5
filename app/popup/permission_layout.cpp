#include "app/popup/permission_layout.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

#include "app/look/fonts.h"
#include "app/popup/request_button.h"
#include "app/store/command_display.h"

namespace quillaro::app {

namespace {

// Where each character (grapheme cluster) of `text` ends, after a leading 0.
std::vector<qsizetype> boundaries(const QString& text) {
    std::vector<qsizetype> out{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype p = finder.toNextBoundary(); p != -1; p = finder.toNextBoundary()) out.push_back(p);
    return out;
}

struct Wrap {
    QStringList lines;
    QString rest;  // what did not fit in the lines allowed
};

// `text` broken into lines `width` wide, the first after `lead`, the last
// before `tail`. With `atSpaces` a line ends after its last space, so no word
// (a path, a redirection's target) is split; otherwise (or without one)
// between any two characters. The lines joined are the text: a space a line
// ends at stays at its end.
Wrap wrapped(const QString& text, const QFontMetricsF& mono, double width, double lead, double tail, bool atSpaces) {
    const std::vector<qsizetype> bounds = boundaries(text);
    auto advance = [&](size_t from, size_t to) { return mono.horizontalAdvance(text.mid(bounds[from], bounds[to] - bounds[from])); };
    Wrap wrap;
    size_t from = 0;
    const size_t last = bounds.size() - 1;
    while (true) {
        const double room = width - (wrap.lines.isEmpty() ? lead : 0);
        if (advance(from, last) + tail <= room) {
            wrap.lines << text.mid(bounds[from]);
            return wrap;
        }
        if (wrap.lines.size() == PermissionLayout::kMaxLines - 1) break;
        size_t end = from;  // the most characters that fit
        while (end < last && advance(from, end + 1) <= room) ++end;
        if (end == from) break;
        size_t next = end;
        if (atSpaces) {
            if (text.at(bounds[end]) == QLatin1Char(' ')) {
                next = end + 1;  // the space just past the room ends the line
            } else {
                for (size_t k = end; k > from; --k)
                    if (text.at(bounds[k] - 1) == QLatin1Char(' ')) {
                        next = k;
                        break;
                    }
            }
        }
        wrap.lines << text.mid(bounds[from], bounds[next] - bounds[from]);
        from = next;
    }
    wrap.rest = text.mid(bounds[from]);
    return wrap;
}

}  // namespace

const QString PermissionLayout::kRun = QStringLiteral("Run ");
const QString PermissionLayout::kAsk = QStringLiteral("?");

QFont PermissionLayout::titleFont() { return uiFont(13.5, QFont::DemiBold); }
QFont PermissionLayout::commandFont() { return monoFont(12.15); }
QFont PermissionLayout::detailFont(bool risky) { return uiFont(9.45, risky ? QFont::Medium : QFont::Normal); }

double PermissionLayout::linePitch() {
    return std::max(QFontMetricsF(titleFont()).lineSpacing(), QFontMetricsF(commandFont()).lineSpacing());
}

PermissionLayout PermissionLayout::of(const QString& command, const QString& note, double besideButtons,
                                      double acrossBar) {
    const QFontMetricsF title(titleFont());
    const QFontMetricsF mono(commandFont());
    const double lead = title.horizontalAdvance(kRun);
    const double tail = mono.horizontalAdvance(note) + title.horizontalAdvance(kAsk);
    PermissionLayout layout;
    if (lead + mono.horizontalAdvance(command) + tail <= besideButtons) {
        layout.lines = {command};
        return layout;
    }
    layout.grown = true;
    Wrap wrap;
    for (bool atSpaces : {true, false}) {
        wrap = wrapped(command, mono, acrossBar, lead, tail, atSpaces);
        if (wrap.rest.isEmpty()) {
            layout.lines = wrap.lines;
            return layout;
        }
    }
    // Two whole lines, and the rest shortened in the middle of the third.
    layout.lines = wrap.lines;
    layout.lines << mono.elidedText(wrap.rest, Qt::ElideMiddle, acrossBar - (wrap.lines.isEmpty() ? lead : 0) - tail);
    layout.cut = true;
    return layout;
}

double PermissionLayout::growth(double usualHeight) const {
    if (!grown) return 0;
    return kTopPadding + lines.size() * linePitch() + kButtonsGap + RequestButton::kHeight + kBottomPadding - usualHeight;
}

QString PermissionLayout::paintedLine(const QString& command, int i) const {
    const QString& line = lines.at(i);
    // A shortened last line is no longer a piece of the command.
    if (cut && i == lines.size() - 1) return isolatedCommand(line);
    qsizetype from = 0;
    for (int k = 0; k < i; ++k) from += lines.at(k).size();
    return isolatedCommandPart(command, from, line.size());
}

}  // namespace quillaro::app
