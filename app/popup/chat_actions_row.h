// ChatActionsRow: the two-step Stop, End and Remove pills under the name card
// of the chat at the front of the ring. It shows the actions the popup model
// offers for that chat, in the popup's scheme, and runs them on the second
// click; the ring makes room for it in the card and places it there.
#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "app/popup/popup_model.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class ConfirmPill;

class ChatActionsRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 5.4;

    ChatActionsRow(quillaro::app::PopupModel& model, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    // The chat whose actions the row offers, in the popup's scheme; the pills
    // are made again only when what they show changes, so an armed pill stays armed.
    void setChat(const quillaro::app::Session& chat, quillaro::app::ColorScheme scheme);
    const std::optional<quillaro::app::Session>& chat() const { return chat_; }
    const std::vector<ConfirmPill*>& pills() const { return pills_; }
    QSize sizeHint() const override;

signals:
    // An arming pill widened the row, or the pills changed: the card follows.
    void sizeChanged();

protected:
    bool event(QEvent* event) override;

private:
    void relayout();

    quillaro::app::PopupModel& model_;
    const quillaro::Clock* clock_;
    std::optional<quillaro::app::Session> chat_;
    std::vector<quillaro::app::ChatAction> actions_;
    quillaro::app::ColorScheme scheme_ = quillaro::app::ColorScheme::light;
    std::vector<ConfirmPill*> pills_;
};

}  // namespace quillaro::app
