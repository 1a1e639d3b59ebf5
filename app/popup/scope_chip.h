// ScopeChip: the chip above the ring that names the agent the ring is scoped
// to and how many of its chats it lists; a click goes back to all agents.
// The widget leaves a margin around the capsule for its shadow.
#pragma once

#include "app/kit/pressable_button.h"
#include "app/popup/spot_theme.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class ScopeChip : public PressableButton {
    Q_OBJECT
public:
    static constexpr double margin = 8;  // room for the shadow
    static constexpr double capsuleHeight = 23.4;

    explicit ScopeChip(QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScope(quillaro::app::Agent agent, int chatsInScope);
    void setScheme(quillaro::app::ColorScheme scheme);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    double capsuleWidth() const;

    quillaro::app::SpotTheme theme_;
};

}  // namespace quillaro::app
