// HandoffCopyButton: one of the hand-off card's two wide copy buttons ("Copy Quick"
// on cream, "Copy Full" in a faint well). Once its text is the one copied it
// turns green and reads "Copied" with a check. It brightens a little under
// the pointer; a press shrinks it to 0.96.
#pragma once

#include <QString>

#include "app/kit/pressable_button.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class HandoffCopyButton : public PressableButton {
    Q_OBJECT
public:
    static constexpr double capsuleHeight = 30.6;

    HandoffCopyButton(const QString& title, const QString& key, bool primary, QWidget* parent = nullptr,
               const quillaro::Clock* clock = nullptr);

    void setDetail(const QString& detail);
    // This button's text is the one last copied.
    void setDone(bool done);
    bool done() const { return done_.target() == 1; }
    void setScheme(quillaro::app::ColorScheme scheme);

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    QString title_;
    QString key_;
    QString detail_;
    bool primary_;
    quillaro::app::SpotTheme theme_;
    AnimatedValue done_;
};

}  // namespace quillaro::app
