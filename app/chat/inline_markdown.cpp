#include "app/chat/inline_markdown.h"

#include <QUrl>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace quillaro::app::InlineMarkdown {

namespace {

// Styles nested deeper than this show as typed: a message needs a few
// levels, and a label's rich text need not hold more.
constexpr int maxDepth = 6;

bool isEscapable(QChar c) { return c.isPunct() || c.isSymbol(); }

void appendEscaped(QString& out, QChar c) {
    switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
    }
}

// One pass over the text: code spans first, then links and emphasis matched
// through stacks of the brackets and delimiter runs still open (the way
// CommonMark does it). Every character is read once, and a delimiter is
// passed over at most once before it is matched, dropped or left below a
// bound, so the work grows with the text's length whatever it holds.
class Parser {
public:
    explicit Parser(QStringView text) : s_(text), n_(text.size()) {
        indexBackticks();
        indexLinkTargets();
    }

    QString html() {
        qsizetype i = 0;
        while (i < n_) {
            ++steps;
            const QChar c = s_[i];
            if (c == u'\\' && i + 1 < n_ && isEscapable(s_[i + 1])) {
                appendEscaped(text_, s_[i + 1]);
                i += 2;
            } else if (c == u'`') {
                i = code(i);
            } else if (c == u'[') {
                flush();
                brackets_.push_back({append(QStringLiteral("[")), top_, links_});
                ++i;
            } else if (c == u']') {
                i = closeBracket(i);
            } else if (c == u'*' || c == u'_' || c == u'~') {
                i = delimiterRun(i);
            } else {
                appendEscaped(text_, c);
                ++i;
            }
        }
        flush();
        processEmphasis(-1);
        QString out;
        for (int p = first_; p >= 0; p = pieces_[size_t(p)].next) {
            ++steps;
            out += pieces_[size_t(p)].html;
        }
        return out;
    }

    size_t steps = 0;

private:
    // The output: pieces in a linked list, so tags go in beside a delimiter
    // wherever it stands.
    struct Piece {
        QString html;
        int prev = -1;
        int next = -1;
    };
    struct Delimiter {
        int piece;
        QChar c;
        qsizetype count;
        bool canOpen;
        bool canClose;
        int below = -1;  // the delimiters still open, as a list
        int above = -1;
        int depthAfter = 0;  // the deepest style between this one and the next
    };
    struct Bracket {
        int piece;
        int delimitersBelow;  // the top delimiter when the bracket opened
        int links;            // links made before it: a link made since closes it to links
    };
    struct BacktickRun {
        qsizetype at;
        qsizetype length;
        qsizetype next = -1;  // the next run of the same length
    };

    void indexBackticks() {
        for (qsizetype i = 0; i < n_;) {
            if (s_[i] != u'`') {
                ++i;
                continue;
            }
            const qsizetype start = i;
            while (i < n_ && s_[i] == u'`') ++i;
            runs_.push_back({start, i - start});
        }
        std::unordered_map<qsizetype, qsizetype> later;
        for (qsizetype k = qsizetype(runs_.size()) - 1; k >= 0; --k) {
            auto& run = runs_[size_t(k)];
            auto found = later.find(run.length);
            if (found != later.end()) run.next = found->second;
            later[run.length] = k;
        }
    }

    // For each place: the next ")" and the next blank at or after it, and the
    // last non-blank at or before it.
    void indexLinkTargets() {
        nextParen_.assign(size_t(n_) + 1, -1);
        nextSpace_.assign(size_t(n_) + 1, n_);
        nextText_.assign(size_t(n_) + 1, n_);
        lastText_.assign(size_t(n_) + 1, -1);
        for (qsizetype i = n_ - 1; i >= 0; --i) {
            nextParen_[size_t(i)] = s_[i] == u')' ? i : nextParen_[size_t(i) + 1];
            nextSpace_[size_t(i)] = s_[i].isSpace() ? i : nextSpace_[size_t(i) + 1];
            nextText_[size_t(i)] = s_[i].isSpace() ? nextText_[size_t(i) + 1] : i;
        }
        for (qsizetype i = 0; i < n_; ++i) lastText_[size_t(i)] = s_[i].isSpace() ? (i ? lastText_[size_t(i) - 1] : -1) : i;
    }

    // A code span runs to the next run of as many backticks; without one
    // the backticks are text. A run opened by an escaped backtick is text.
    qsizetype code(qsizetype i) {
        while (run_ < runs_.size() && runs_[run_].at < i) ++run_;
        const bool starts = run_ < runs_.size() && runs_[run_].at == i;
        if (!starts || runs_[run_].next < 0) {
            qsizetype end = i;
            while (end < n_ && s_[end] == u'`') {
                ++steps;
                text_ += u'`';
                ++end;
            }
            return end;
        }
        const BacktickRun& open = runs_[run_];
        const BacktickRun& close = runs_[size_t(open.next)];
        flush();
        QString html = QStringLiteral("<code>");
        for (qsizetype j = open.at + open.length; j < close.at; ++j) {
            ++steps;
            appendEscaped(html, s_[j]);
        }
        append(html + QStringLiteral("</code>"));
        return close.at + close.length;
    }

    // A run of *, _ or ~ (~ only in pairs) that may open or close a style;
    // one that can do neither is text.
    qsizetype delimiterRun(qsizetype i) {
        const QChar c = s_[i];
        qsizetype end = i;
        while (end < n_ && s_[end] == c) {
            ++steps;
            ++end;
        }
        const qsizetype count = end - i;
        const bool hasBefore = i > 0, hasAfter = end < n_;
        bool canOpen = hasAfter && !s_[end].isSpace();
        bool canClose = hasBefore && !s_[i - 1].isSpace();
        if (c == u'_') {  // never inside a word: snake_case stays as typed
            canOpen = canOpen && !(hasBefore && s_[i - 1].isLetterOrNumber());
            canClose = canClose && !(hasAfter && s_[end].isLetterOrNumber());
        }
        if ((c == u'~' && count != 2) || (!canOpen && !canClose)) {
            text_ += QString(count, c);
            return end;
        }
        flush();
        delimiters_.push_back({append(QString(count, c)), c, count, canOpen, canClose, top_});
        const int added = int(delimiters_.size()) - 1;
        if (top_ >= 0) delimiters_[size_t(top_)].above = added;
        else oldest_ = added;
        top_ = added;
        return end;
    }

    // [label](target): a link when the brackets enclose no link and the
    // target has no blank in it; only web links are live, any other shows
    // its label alone.
    qsizetype closeBracket(qsizetype i) {
        flush();
        if (brackets_.empty()) {
            append(QStringLiteral("]"));
            return i + 1;
        }
        const Bracket open = brackets_.back();
        brackets_.pop_back();
        const qsizetype end = i + 2 <= n_ && i + 1 < n_ && s_[i + 1] == u'(' ? nextParen_[size_t(i) + 2] : -1;
        const qsizetype from = end < 0 ? 0 : nextText_[size_t(i) + 2];
        const qsizetype to = end < 0 ? 0 : lastText_[size_t(end) - 1] + 1;
        const bool blank = end >= 0 && from < to && nextSpace_[size_t(from)] < to;
        if (open.links != links_ || end < 0 || blank) {
            append(QStringLiteral("]"));
            return i + 1;
        }
        processEmphasis(open.delimitersBelow);
        const QString target = from < to ? s_.sliced(from, to - from).toString() : QString();
        int& depth = depthAfter(open.delimitersBelow);
        if (isLiveLink(target) && depth < maxDepth) {
            pieces_[size_t(open.piece)].html = QStringLiteral("<a href=\"%1\">").arg(target.toHtmlEscaped());
            append(QStringLiteral("</a>"));
            ++depth;
        } else {
            pieces_[size_t(open.piece)].html.clear();
        }
        ++links_;
        return end + 1;
    }

    // Matches closers with the nearest openers of the same character above
    // `bottom`, innermost first, then drops every delimiter above it.
    void processEmphasis(int bottom) {
        int openersBottom[3] = {bottom, bottom, bottom};
        auto bound = [&](QChar c) -> int& { return openersBottom[c == u'*' ? 0 : c == u'_' ? 1 : 2]; };
        int closer = bottom >= 0 ? delimiters_[size_t(bottom)].above : oldest_;
        while (closer >= 0) {
            ++steps;
            Delimiter& d = delimiters_[size_t(closer)];
            if (!d.canClose) {
                closer = d.above;
                continue;
            }
            int opener = d.below;
            while (opener > bound(d.c) && !(delimiters_[size_t(opener)].c == d.c && delimiters_[size_t(opener)].canOpen)) {
                ++steps;
                opener = delimiters_[size_t(opener)].below;
            }
            bool matched = false;
            if (opener > bound(d.c)) {
                // What stood between is inside the new style, and done with.
                while (d.below != opener) remove(d.below);
                matched = wrap(opener, closer);
            }
            if (matched) {
                if (delimiters_[size_t(opener)].count == 0) remove(opener);
                if (d.count == 0) {
                    const int next = d.above;
                    remove(closer);
                    closer = next;
                }
                continue;
            }
            bound(d.c) = std::max(bottom, d.below);
            const int next = d.above;
            if (!d.canOpen) remove(closer);
            closer = next;
        }
        while (top_ > bottom) remove(top_);
    }

    // Puts the tags of one style around what lies between the two runs.
    bool wrap(int opener, int closer) {
        Delimiter& o = delimiters_[size_t(opener)];
        Delimiter& d = delimiters_[size_t(closer)];
        if (o.depthAfter >= maxDepth) return false;
        const qsizetype used = o.c == u'~' ? 2 : std::min<qsizetype>({o.count, d.count, 2});
        const QString tag = o.c == u'~' ? QStringLiteral("s") : used == 2 ? QStringLiteral("b") : QStringLiteral("i");
        o.count -= used;
        d.count -= used;
        pieces_[size_t(o.piece)].html = QString(o.count, o.c);
        pieces_[size_t(d.piece)].html = QString(d.count, d.c);
        insertAfter(o.piece, QStringLiteral("<%1>").arg(tag));
        insertBefore(d.piece, QStringLiteral("</%1>").arg(tag));
        ++o.depthAfter;
        return true;
    }

    int& depthAfter(int delimiter) { return delimiter >= 0 ? delimiters_[size_t(delimiter)].depthAfter : baseDepth_; }

    // Takes a delimiter off the list; what it held stays as text, and the
    // depth of the styles after it counts for the one below.
    void remove(int at) {
        ++steps;
        Delimiter& d = delimiters_[size_t(at)];
        int& below = depthAfter(d.below);
        below = std::max(below, d.depthAfter);
        if (d.below >= 0) delimiters_[size_t(d.below)].above = d.above;
        if (d.above >= 0) delimiters_[size_t(d.above)].below = d.below;
        if (top_ == at) top_ = d.below;
        if (oldest_ == at) oldest_ = d.above;
    }

    void flush() {
        if (text_.isEmpty()) return;
        append(text_);
        text_.clear();
    }

    int append(const QString& html) {
        pieces_.push_back({html, last_, -1});
        const int added = int(pieces_.size()) - 1;
        if (last_ >= 0) pieces_[size_t(last_)].next = added;
        else first_ = added;
        last_ = added;
        return added;
    }

    void insertAfter(int at, const QString& html) {
        const int next = pieces_[size_t(at)].next;
        pieces_.push_back({html, at, next});
        const int added = int(pieces_.size()) - 1;
        pieces_[size_t(at)].next = added;
        if (next >= 0) pieces_[size_t(next)].prev = added;
        else last_ = added;
    }

    void insertBefore(int at, const QString& html) {
        const int prev = pieces_[size_t(at)].prev;
        pieces_.push_back({html, prev, at});
        const int added = int(pieces_.size()) - 1;
        pieces_[size_t(at)].prev = added;
        if (prev >= 0) pieces_[size_t(prev)].next = added;
        else first_ = added;
    }

    QStringView s_;
    qsizetype n_;
    std::vector<BacktickRun> runs_;
    size_t run_ = 0;
    std::vector<qsizetype> nextParen_, nextSpace_, nextText_, lastText_;
    std::vector<Piece> pieces_;
    int first_ = -1, last_ = -1;
    QString text_;  // plain text not yet a piece
    std::vector<Delimiter> delimiters_;
    int top_ = -1, oldest_ = -1;  // the newest and the oldest delimiter still open
    int baseDepth_ = 0;           // the deepest style before the oldest delimiter
    std::vector<Bracket> brackets_;
    int links_ = 0;
};

}  // namespace

bool isLiveLink(const QString& target) {
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

QString toHtml(const QString& text, size_t* steps) {
    Parser parser(text);
    const QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">") + parser.html() +
                         QStringLiteral("</span>");
    if (steps) *steps = parser.steps;
    return html;
}

}  // namespace quillaro::app::InlineMarkdown
