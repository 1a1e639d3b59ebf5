// The ring that shows which control the keyboard is on: a blue outline 3 px
// outside the control, following its corners. One ring serves a whole view:
// it is a see-through layer over the view that follows its control as the
// control or any of its parents moves, resizes, scrolls or hides.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace quillaro::app {

class FocusRing : public QWidget {
public:
    // The gap between a control and its ring, and the ring's width.
    static constexpr double kGap = 2;
    static constexpr double kWidth = 2;

    // Lies over `host`, which it never takes a click or a key from.
    explicit FocusRing(QWidget* host);

    // The control the ring shows around; none hides it.
    void setTarget(QWidget* target);
    QWidget* target() const { return target_; }

    // A control's corner radius, for a ring that follows its shape; a control
    // that sets none is taken as a capsule up to 8 px corners.
    static void setCornerRadius(QWidget& control, double radius);
    static double cornerRadius(const QWidget& control);
    // The part of a control the ring goes around, for a control that keeps
    // room beside what it draws (none set: the whole control).
    static void setOutlineInsets(QWidget& control, const QMargins& insets);
    static QRect outlined(const QWidget& control);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void place();

    QPointer<QWidget> target_;
    std::vector<QPointer<QWidget>> watched_;
};

}  // namespace quillaro::app
