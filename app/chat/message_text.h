// MessageText: a label for agent and user words. The text is our own inline
// Markdown turned into escaped rich text; only http and https links open,
// in the desktop's browser, with the address as the tooltip.
#pragma once

#include <QLabel>

class MessageText : public QLabel {
public:
    explicit MessageText(const QString& markdown, QWidget* parent = nullptr);
    // Shows at most `lines` lines (0: all).
    void setLineLimit(int lines);
};
