// MessageText: a label for agent and user words. The text is our own inline
// Markdown turned into escaped rich text; only http and https links open,
// in the desktop's browser, with the address as the tooltip. It asks for
// the width of its longest line, so a short message makes a narrow bubble.
// It measures its text itself, as the label lays it out, each size once: a
// thread's layouts ask again and again, and the label's own answers lay the
// whole text out anew several times each (its minimum size up to ten times).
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
    QSize minimumSizeHint() const override;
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
    // The label's size for `width` (-1: its text unwrapped), from at most
    // one layout of its text. Only its height where the text fits unwrapped.
    QSize sizeForWidth(int width) const;

    double lineSpacing_;
    // The text as made, unwrapped: its longest line and its height.
    struct Natural {
        QString text;
        double width = 0;
        int height = 0;
    } natural_;
    int naturalWidth_ = 0;
    // The last few widths asked for: a layout pass asks for two or three.
    mutable std::array<Measured, 4> measured_;
    mutable size_t nextMeasured_ = 0;
    mutable Measured least_;  // the minimum size's width, for the text it was measured for
};

}  // namespace quillaro::app
