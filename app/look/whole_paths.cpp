/*
 * Copies the text word by word, a word being a run without white space, and adds joiners only to
 * words that hold a slash; white space is kept as it stands.
 */
#include "app/look/whole_paths.h"

namespace quillaro::app {

QString keepPathsWhole(const QString& text) {
    constexpr QChar kWordJoiner(0x2060);  // withoutJoiners takes it out again
    QString kept;
    kept.reserve(text.size() + 8);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QStringView word = QStringView(text).mid(start, end - start);
        const bool path = word.contains(u'/');
        for (qsizetype i = 0; i < word.size(); ++i) {
            kept += word[i];
            // Nothing follows a word's last character: "a/b-c/" gains two joiners, not three.
            if (path && i + 1 < word.size() && (word[i] == u'/' || word[i] == u'-')) kept += kWordJoiner;
        }
        while (end < text.size() && text[end].isSpace()) kept += text[end++];
        start = end;
    }
    return kept;
}

QString withoutJoiners(QString text) { return text.remove(QChar(0x2060)); }

}  // namespace quillaro::app
