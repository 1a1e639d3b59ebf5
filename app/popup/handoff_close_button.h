// The hand-off card's close button: a small "xmark" on a faint disc that
// deepens under the pointer; a press shrinks it to 0.9.
#pragma once

#include "app/kit/pressable_button.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class HandoffCloseButton : public PressableButton {
    Q_OBJECT
public:
    static constexpr double side = 19.8;

    explicit HandoffCloseButton(QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF disc() const;

    quillaro::app::SpotTheme theme_;
};

}  // namespace quillaro::app
