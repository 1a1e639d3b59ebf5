#include "app/popup/permission_layout.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>
#include <optional>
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

// Where a line may end, from the loosest rule to the tightest.
enum class Breaks {
    // After its last space, else after its last mark between a word's
    // pieces (a path's "/", an option's "=", a list's ","), so no word (a
    // path, a redirection's target) is split.
    words,
    // Anywhere but between two letters or digits: "--" and "'npm" part too.
    pieces,
    // Between any two characters.
    anywhere,
};

// Whether a line may end after character `at` of `text`, by `breaks`.
bool endsAfter(const QString& text, qsizetype at, Breaks breaks) {
    const bool inside = at + 1 < text.size() && text.at(at).isLetterOrNumber() && text.at(at + 1).isLetterOrNumber();
    switch (breaks) {
        case Breaks::words: {
            static const QString marks = QStringLiteral("/\\,;:=|&.-_)]}>");
            return text.at(at) == QLatin1Char(' ') ||
                   (at > 0 && at + 1 < text.size() && marks.contains(text.at(at)) &&
                    text.at(at - 1).isLetterOrNumber() && !text.at(at + 1).isSpace());
        }
        case Breaks::pieces: return !inside;
        case Breaks::anywhere: return true;
    }
    return true;
}

// `text` broken into lines `width` wide, the first after `lead`, the last
// before `tail`, each ending where `breaks` lets it (a line with no such
// place, between two characters); with Breaks::words a line ends after its
// last space before any mark. The lines joined are the text: a space a line
// ends at stays at its end.
Wrap wrapped(const QString& text, const QFontMetricsF& mono, double width, double lead, double tail, Breaks breaks) {
    const std::vector<qsizetype> bounds = boundaries(text);
    auto advance = [&](size_t from, size_t to) { return mono.horizontalAdvance(text.mid(bounds[from], bounds[to] - bounds[from])); };
    // The last boundary after `from`, up to `end`, that ends a character `ends` accepts; none when none does.
    auto lastAfter = [&](size_t from, size_t end, const std::function<bool(qsizetype)>& ends) -> std::optional<size_t> {
        for (size_t k = end; k > from; --k)
            if (ends(bounds[k] - 1)) return k;
        return std::nullopt;
    };
    auto isSpace = [&](qsizetype at) { return text.at(at) == QLatin1Char(' '); };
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
        std::optional<size_t> next;
        if (text.at(bounds[end]) == QLatin1Char(' ')) next = end + 1;  // the space just past the room ends the line
        if (!next && breaks == Breaks::words) next = lastAfter(from, end, isSpace);
        if (!next) next = lastAfter(from, end, [&](qsizetype at) { return endsAfter(text, at, breaks); });
        wrap.lines << text.mid(bounds[from], bounds[next.value_or(end)] - bounds[from]);
        from = next.value_or(end);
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
    // Between words where that shows it all, else between a word's pieces,
    // else anywhere: shown whole, a command needs no second look.
    const Wrap wrap = wrapped(command, mono, acrossBar, lead, tail, Breaks::words);
    for (const Breaks breaks : {Breaks::words, Breaks::pieces, Breaks::anywhere}) {
        const Wrap tried = breaks == Breaks::words ? wrap : wrapped(command, mono, acrossBar, lead, tail, breaks);
        if (tried.rest.isEmpty()) {
            layout.lines = tried.lines;
            return layout;
        }
    }
    // Two lines ending between words, and the rest shortened in the middle of the third.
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
