// Moving among a view's controls with the keyboard: Tab and Shift+Tab go to
// the next and previous control in reading order (rows top to bottom, each
// row left to right), the control reached shows the focus ring, and Return
// or Space activates it. A text field reached this way takes its typed text
// as ever (Return there is the field's own). The ring goes at a click, so a
// pointer user never sees it; the first Tab then starts at the first control
// unless the click put the keyboard in one, or a text field has it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace quillaro::app {
class FocusRing;

// A control that is not a button but acts like one: Return or Space on it
// with the focus ring runs this.
class KeyActivated {
public:
    virtual ~KeyActivated() = default;
    virtual void activate() = 0;
};

class KeyboardNavigation : public QObject {
public:
    // The parts of `host` whose controls can be reached now, in the order
    // Tab visits them (the host itself when unset); a part may be a control itself.
    using Roots = std::function<std::vector<QWidget*>()>;

    // `moveWith`: the modifier Tab and Shift+Tab are pressed with (Ctrl in a
    // view whose Tab is taken for something else).
    explicit KeyboardNavigation(QWidget* host, Roots roots = {}, Qt::KeyboardModifiers moveWith = Qt::NoModifier);

    // The controls Tab visits now, in the order it visits them.
    std::vector<QWidget*> chain() const;
    // The control the ring is on; none while the keyboard is not in use.
    QWidget* current() const { return current_; }
    // Lets go of a control that left the chain (its page was closed).
    void refresh();
    // A new page: the next Tab starts at its first control.
    void restart();

    // Whether Return typed into `receiver` activates it: it shows the ring and
    // is not a text field.
    static bool activatesOnReturn(const QWidget& receiver);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool concerns(const QObject* watched) const;
    bool key(QKeyEvent& key, QWidget& receiver);
    void move(bool forward);
    void ring(QWidget* control);

    QWidget* host_;
    Roots roots_;
    Qt::KeyboardModifiers moveWith_;
    FocusRing* ring_;
    QPointer<QWidget> current_;
    // The control the user put the keyboard in by clicking it.
    QPointer<QWidget> clicked_;
    // Where the ring last was, in the host: a control rebuilt in its place
    // (a row that changed) is where Tab goes on from.
    QRect lastPlace_;
};

}  // namespace quillaro::app
