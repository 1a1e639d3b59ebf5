// BarIcon: the popup bar's small round button, one symbol in the popup's
// theme: quiet at rest, a soft disc and the text colour under the pointer.
#pragma once

#include "app/kit/pressable_button.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class BarIcon : public PressableButton {
    Q_OBJECT
public:
    static constexpr double size = 25.2;

    BarIcon(const QString& symbol, const QString& help, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString symbol_;
    quillaro::app::SpotTheme theme_;
};

}  // namespace quillaro::app
