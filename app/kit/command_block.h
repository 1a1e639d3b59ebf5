// A shell command in fixed-width type on a dark plate, after a "$" prompt
// (or lines to put in a file, without one): selectable, shortened after its third line, with a copy button that shows
// while the pointer is over the block (its place is always kept). A copy puts
// the whole command on the clipboard and turns the button into a green check
// mark for 1.2 s.
#pragma once

#include <QLabel>
#include <QWidget>

#include "app/kit/animator.h"
#include "app/kit/pressable_button.h"

namespace quillaro::app {

// The command text: wraps anywhere, shows at most three lines with "…" at the
// end of the third, and lets the user select what it shows.
class CommandText : public QLabel {
public:
    explicit CommandText(QWidget* parent = nullptr);

    void setCommand(const QString& command);
    QString command() const { return command_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clampToWidth(int width);

    QString command_;
};

// The copy button: the "doc.on.doc" symbol, or a green check mark just after a copy.
class CopyButton : public PressableButton {
public:
    explicit CopyButton(QWidget* parent, const quillaro::Clock* clock = nullptr);

    void setShown(bool shown);
    void setCopied(bool copied);
    // Puts `text` on the clipboard and shows the check mark for a moment.
    void copy(const QString& text);
    bool copied() const { return copied_.target() == 1; }
    // How visible the button is now (0 hidden, 1 shown).
    double visibility() const;

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    AnimatedValue shown_;
    AnimatedValue copied_;
};

class CommandBlock : public QWidget {
public:
    // A command line to run, or lines of a file (which no prompt precedes).
    enum class Kind { shellCommand, fileLines };

    explicit CommandBlock(const QString& command, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr,
                          Kind kind = Kind::shellCommand);

    void setCommand(const QString& command);
    CommandText* text() const { return text_; }
    CopyButton* copyButton() const { return copy_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandText* text_;
    CopyButton* copy_;
};

}  // namespace quillaro::app
