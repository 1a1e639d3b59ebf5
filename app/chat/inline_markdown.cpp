#include "app/chat/inline_markdown.h"

#include <QUrl>

namespace quillaro::app::InlineMarkdown {

namespace {

constexpr int maxDepth = 6;

bool isEscapable(QChar c) { return c.isPunct() || c.isSymbol(); }

class Parser {
public:
    explicit Parser(QStringView text) : s_(text) {}

    QString render(qsizetype from, qsizetype to, int depth) {
        QString out;
        qsizetype i = from;
        while (i < to) {
            const QChar c = s_[i];
            if (c == u'\\' && i + 1 < to && isEscapable(s_[i + 1])) {
                out += escaped(i + 1, i + 2);
                i += 2;
            } else if (c == u'`' && code(i, to, out)) {
            } else if (c == u'[' && depth < maxDepth && link(i, to, depth, out)) {
            } else if ((c == u'*' || c == u'_' || c == u'~') && depth < maxDepth && emphasis(i, to, depth, out)) {
            } else {
                out += escaped(i, i + 1);
                ++i;
            }
        }
        return out;
    }

private:
    QString escaped(qsizetype from, qsizetype to) const {
        return s_.sliced(from, to - from).toString().toHtmlEscaped();
    }

    qsizetype runLength(qsizetype i, qsizetype to, QChar c) const {
        qsizetype n = 0;
        while (i + n < to && s_[i + n] == c) ++n;
        return n;
    }

    // `code`, closed by a run of as many backticks.
    bool code(qsizetype& i, qsizetype to, QString& out) const {
        const qsizetype n = runLength(i, to, u'`');
        for (qsizetype j = i + n; j < to;) {
            const qsizetype m = runLength(j, to, u'`');
            if (m == 0) {
                ++j;
                continue;
            }
            if (m == n) {
                out += QStringLiteral("<code>") + escaped(i + n, j) + QStringLiteral("</code>");
                i = j + m;
                return true;
            }
            j += m;
        }
        out += escaped(i, i + n);
        i += n;
        return true;
    }

    // [label](target)
    bool link(qsizetype& i, qsizetype to, int depth, QString& out) {
        qsizetype level = 0, close = -1;
        for (qsizetype j = i; j < to; ++j) {
            if (s_[j] == u'\\') {
                ++j;
            } else if (s_[j] == u'[') {
                ++level;
            } else if (s_[j] == u']' && --level == 0) {
                close = j;
                break;
            }
        }
        if (close < 0 || close + 1 >= to || s_[close + 1] != u'(') return false;
        const qsizetype end = s_.indexOf(u')', close + 2);
        if (end < 0 || end >= to) return false;
        const QString target = s_.sliced(close + 2, end - close - 2).trimmed().toString();
        if (target.contains(u' ') || target.contains(u'\n')) return false;
        const QString label = render(i + 1, close, depth + 1);
        if (isLiveLink(target))
            out += QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), label);
        else
            out += label;
        i = end + 1;
        return true;
    }

    // **bold**, __bold__, *italic*, _italic_, ~~struck~~: the closing run
    // must follow text and the opening run must precede it.
    bool emphasis(qsizetype& i, qsizetype to, int depth, QString& out) {
        const QChar c = s_[i];
        const qsizetype n = std::min<qsizetype>(runLength(i, to, c), 2);
        if (c == u'~' && n != 2) return false;
        if (c == u'_' && i > 0 && s_[i - 1].isLetterOrNumber()) return false;
        const qsizetype start = i + n;
        if (start >= to || s_[start].isSpace()) return false;
        for (qsizetype j = start + 1; j + n <= to; ++j) {
            if (s_[j] == u'\\') {
                ++j;
                continue;
            }
            if (s_[j] == u'`') {
                const qsizetype m = runLength(j, to, u'`');
                const qsizetype close = s_.indexOf(QString(m, u'`'), j + m);
                if (close > 0 && close < to) j = close + m - 1;
                continue;
            }
            if (runLength(j, to, c) < n || s_[j - 1].isSpace()) continue;
            if (n == 1 && j + 1 < to && s_[j + 1] == c) {  // part of a longer run
                j += runLength(j, to, c) - 1;
                continue;
            }
            if (c == u'_' && j + n < to && s_[j + n].isLetterOrNumber()) continue;
            const char* tag = c == u'~' ? "s" : n == 2 ? "b" : "i";
            out += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), render(start, j, depth + 1));
            i = j + n;
            return true;
        }
        return false;
    }

    QStringView s_;
};

}  // namespace

bool isLiveLink(const QString& target) {
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

QString toHtml(const QString& text) {
    Parser parser(text);
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + parser.render(0, text.size(), 0) +
           QStringLiteral("</span>");
}

}  // namespace quillaro::app::InlineMarkdown
