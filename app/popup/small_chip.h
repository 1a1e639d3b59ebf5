// SmallChip: the popup's small capsule button: an optional symbol, a title
// and a key hint, on the theme's control fill (fuller under the pointer);
// a press shrinks it to 0.95.
#pragma once

#include <optional>

#include "app/kit/pressable_button.h"
#include "app/popup/spot_theme.h"

class SmallChip : public PressableButton {
    Q_OBJECT
public:
    static constexpr double kHeight = 21.6;

    SmallChip(std::optional<QString> symbol, const QString& title, const QString& key, QWidget* parent = nullptr,
              const quillaro::Clock* clock = nullptr);

    void setTitle(const QString& title);
    void setScheme(quillaro::app::ColorScheme scheme);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    std::optional<QString> symbol_;
    QString key_;
    quillaro::app::SpotTheme theme_;
};
