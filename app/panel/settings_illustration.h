// SettingsIllustration: the Settings card's well, three live switches for the
// alert sound, the pointer highlight and launching at login. A click on a row
// (its switch included) flips the setting through the app store at once and
// never reaches the card; a change made elsewhere shows here at once.
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <functional>
#include <tuple>

#include "app/kit/animator.h"
#include "app/look/kept_pictures.h"
#include "app/panel/home_sources.h"

namespace quillaro::app {
class SettingsMirrors;

// One row: symbol, title and a small switch (32 × 18, knob 14). A click
// anywhere on it toggles the value once.
class SwitchRow : public QAbstractButton {
public:
    SwitchRow(const QString& symbol, const QString& title, int order, HomeSources sources, QWidget* parent);

    // The value shown; animates when it changes.
    void setValue(bool on);
    bool value() const { return value_.target() == 1; }
    void setAppeared(bool appeared);
    // Where the row rests once it has appeared.
    void setRest(const QRect& rest);
    bool hovering() const { return hover_.target() == 1; }
    double hoverAmount() const { return hover_.value(animator_.now()); }
    // The switch's frame in the row.
    QRectF switchRect() const;
    Animator& animator() { return animator_; }

    // Runs with the opposite of the value on every click.
    std::function<void(bool)> onToggle;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    void paintRow(QPainter& p, double now) const;
    QString shownTitle(const QFont& font, double width) const;

    QString symbol_, title_;
    int order_;
    HomeSources sources_;
    Animator animator_;
    AnimatedValue value_;  // the switch: knob and track, with its spring
    AnimatedValue ink_;    // the symbol's and title's colour, with a 0.15 s ease-out
    AnimatedValue hover_, pressing_, appear_;
    QRect rest_;
    KeptPictures<std::tuple<int, int, qreal, bool>> resting_;  // at rest: width, height, ratio, value
};

class SettingsIllustration : public QWidget {
public:
    SettingsIllustration(quillaro::app::SettingsMirrors& settings, HomeSources sources, QWidget* parent = nullptr);

    void setAppeared(bool appeared);
    SwitchRow& row(int order) { return *rows_[static_cast<size_t>(order)]; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showValues();

    quillaro::app::SettingsMirrors& settings_;
    std::array<SwitchRow*, 3> rows_{};
};

}  // namespace quillaro::app
