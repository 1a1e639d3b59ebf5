// SmallChip: a small capsule button of the popup's cards, with an optional
// symbol, a title and a key hint after it ("Save HANDOFF.md  S"). Its well
// deepens under the pointer and a press shrinks it to 0.95. A chip can come
// and go: it then fades while scaling from 0.8 about its centre.
#pragma once

#include <QString>

#include "app/kit/pressable_button.h"
#include "app/popup/spot_theme.h"

class SmallChip : public PressableButton {
    Q_OBJECT
public:
    static constexpr double chipHeight = 21.6;

    SmallChip(const QString& symbol, const QString& title, const QString& key, QWidget* parent = nullptr,
              const quillaro::Clock* clock = nullptr);

    void setTitle(const QString& title);
    void setScheme(quillaro::app::ColorScheme scheme);
    // Shows or hides the chip, fading and scaling when `animated`.
    void setPresent(bool present, bool animated);
    bool present() const { return presence_.target() == 1; }

    // The chip's width for its content.
    double naturalWidth() const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    QString symbol_;
    QString key_;
    quillaro::app::SpotTheme theme_;
    AnimatedValue presence_{1};
};
