#include "app/store/command_display.h"

#include <QList>

namespace quillaro::app {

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
