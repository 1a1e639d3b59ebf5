// MessageText: a label for agent and user words. The text is our own inline
// Markdown turned into escaped rich text; only http and https links open,
// in the desktop's browser, with the address as the tooltip. It asks for
// the width of its longest line, so a short message makes a narrow bubble.
#pragma once

#include <QLabel>

namespace quillaro::app {

class MessageText : public QLabel {
public:
    // `lineSpacing`: pixels added between lines.
    explicit MessageText(const QString& markdown, QWidget* parent = nullptr, double lineSpacing = 0);
    // Shows at most `lines` lines (0: all).
    void setLineLimit(int lines);

    QSize sizeHint() const override;

private:
    QString blockOf(const QString& html) const;

    double lineSpacing_;
    int naturalWidth_ = 0;
};

}  // namespace quillaro::app
