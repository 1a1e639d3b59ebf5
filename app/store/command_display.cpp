#include "app/store/command_display.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace quillaro::app {

namespace {

constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kPopDirectionalIsolate(0x2069);
constexpr QChar kLeftToRightMark(0x200E);

// For each character of `text`, the shell word it belongs to (-1 between
// words): words end at blanks and line feeds outside quotes, escapes and
// command substitutions, as the shell splits them.
std::vector<int> shellWordOf(const QString& text) {
    std::vector<int> word(static_cast<size_t>(text.size()), -1);
    int current = -1, words = 0, nesting = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool blank = c == u' ' || c == u'\t' || c == u'\n';
        if (quote.isNull() && nesting == 0 && blank) {
            current = -1;
            continue;
        }
        if (current < 0) current = words++;
        word[static_cast<size_t>(i)] = current;
        if (quote == u'\'') {
            if (c == u'\'') quote = QChar();
        } else if (c == u'\\' && i + 1 < text.size()) {
            word[static_cast<size_t>(++i)] = current;
        } else if (quote == u'"') {
            if (c == u'"') quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(' && (nesting > 0 || (i > 0 && text.at(i - 1) == u'$'))) {
            ++nesting;
        } else if (c == u')' && nesting > 0) {
            --nesting;
        }
    }
    return word;
}

bool hasRightToLeft(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN;
    });
}

// The part [from, from + length) of `visible` with `opening` before and
// `closing` after each line and each shell word in it.
QString keptInOrder(const QString& visible, qsizetype from, qsizetype length, QChar opening, QChar closing) {
    // Left-to-right letters alone keep their order in our lines as they are.
    if (!hasRightToLeft(visible)) return visible.mid(from, length);
    const std::vector<int> word = shellWordOf(visible);
    const qsizetype end = std::min(visible.size(), from + length);
    QString out;
    out.reserve(length + 16);
    out += opening;
    int open = -1;  // the word opened last
    auto close = [&] {
        if (open >= 0) out += closing;
        open = -1;
    };
    for (qsizetype i = std::max<qsizetype>(from, 0); i < end; ++i) {
        const QChar c = visible.at(i);
        if (c == u'\n') {
            // A line feed ends the paragraph: the next line is opened anew.
            close();
            out += closing + QString(c) + opening;
            continue;
        }
        const int w = word[static_cast<size_t>(i)];
        if (w != open) {
            close();
            if (w >= 0) out += opening;
            open = w;
        }
        out += c;
    }
    close();
    out += closing;
    return out;
}

}  // namespace

QString isolatedCommandPart(const QString& visible, qsizetype from, qsizetype length) {
    return keptInOrder(visible, from, length, kLeftToRightIsolate, kPopDirectionalIsolate);
}

QString isolatedCommand(const QString& visible) { return isolatedCommandPart(visible, 0, visible.size()); }

QString withoutIsolates(QString shown) {
    shown.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    return shown;
}

QString displayedCommand(const QString& command) { return isolatedCommand(visibleCommand(command)); }

QString markedCommandsIn(const QString& line) {
    static const QString run = QStringLiteral("Run ");
    static const QString dash = QStringLiteral(" \u2014 ");
    const qsizetype start = line.indexOf(run);
    if (start < 0) return line;
    QStringList parts = line.mid(start + run.size()).split(dash);
    for (QString& part : parts) part = keptInOrder(part, 0, part.size(), kLeftToRightMark, kLeftToRightMark);
    return line.left(start + run.size()) + parts.join(dash);
}

bool isHiddenFormat(char32_t c) {
    return (c >= 0x80 && c <= 0x9F)                       // C1 controls
           || (c >= 0x200B && c <= 0x200F)                // zero-width, LRM, RLM
           || (c >= 0x2028 && c <= 0x202E)                // line and paragraph separators, embeddings, overrides
           || (c >= 0x2060 && c <= 0x2069)                // word joiner… isolates
           || c == 0x061C || c == 0xFEFF || c == 0x00AD;  // ALM, BOM, soft hyphen
}

bool isHiddenCharacter(char32_t c) { return c < 0x20 || c == 0x7F || isHiddenFormat(c); }

QString visibleCommand(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        if (c == u'\t' || c == u'\n') {
            out += QChar(c);
        } else if (c < 0x20) {
            out += QChar(static_cast<char16_t>(0x2400 + c));
        } else if (c == 0x7F) {
            out += QChar(static_cast<char16_t>(0x2421));
        } else if (isHiddenFormat(c)) {
            out += QStringLiteral("<U+%1>").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

}  // namespace quillaro::app
