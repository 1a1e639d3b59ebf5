// SmallChip: a small capsule button of the popup's cards, with an optional
// symbol, a title and a key hint after it ("Save HANDOFF.md  S"). Its well
// deepens under the pointer and a press shrinks it to 0.95. A chip can come
// and go: it then fades while scaling from 0.8 about its centre.
#pragma once

#include <QString>

#include "app/kit/pressable_button.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class SmallChip : public PressableButton {
    Q_OBJECT
public:
    static constexpr double chipHeight = 21.6;

    SmallChip(const QString& symbol, const QString& title, const QString& key, QWidget* parent = nullptr,
              const quillaro::Clock* clock = nullptr);

    void setTitle(const QString& title);
    void setScheme(quillaro::app::ColorScheme scheme);
    // Shows or hides the chip at once.
    void setPresent(bool present);
    // Shows or hides the chip, fading and scaling with `animation`.
    void setPresent(bool present, const Animation& animation);
    bool present() const { return presence_.target() == 1; }

    // The chip's width for its content; the capsule fills the widget's width,
    // so a row can stretch or shrink it while its title changes.
    double naturalWidth() const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    // The title's and the key's widths, measured once for their text: a
    // row lays its chips out on every frame of the popup.
    double titleWidth() const;

    QString symbol_;
    QString key_;
    mutable QString measured_;
    mutable double titleWidth_ = -1, keyWidth_ = -1;
    quillaro::app::SpotTheme theme_;
    AnimatedValue presence_{1};
};

}  // namespace quillaro::app
