// MessageText: a label for agent and user words. The text is our own inline
// Markdown turned into escaped rich text; only http and https links open,
// in the desktop's browser, with the address as the tooltip. It asks for
// the width of its longest line, so a short message makes a narrow bubble.
// Its height for a width is measured once: a thread's layouts ask it again
// and again, and each answer of the label itself lays the text out twice.
#pragma once

#include <QLabel>

#include <array>

namespace quillaro::app {

class MessageText : public QLabel {
public:
    // `lineSpacing`: pixels added between lines.
    explicit MessageText(const QString& markdown, QWidget* parent = nullptr, double lineSpacing = 0);
    // Shows at most `lines` lines (0: all).
    void setLineLimit(int lines);

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // A height the label measured, and what it was measured for.
    struct Measured {
        int width = -1;
        QString text;
        int height = 0;
    };

    QString blockOf(const QString& html) const;

    double lineSpacing_;
    int naturalWidth_ = 0;
    int naturalHeight_ = 0;
    // The last few widths asked for: a layout pass asks for two or three.
    mutable std::array<Measured, 4> measured_;
    mutable size_t nextMeasured_ = 0;
};

}  // namespace quillaro::app
