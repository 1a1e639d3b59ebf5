// One chat as a clickable row: its face, title, project and agent, its status
// (the word, or in compact rows a coloured dot with the time) and, for the
// first nine listed chats, the digit key that opens it. Used by the session
// list and the sessions page.
#pragma once

#include <optional>

#include "app/kit/agent_face.h"
#include "app/kit/pressable_button.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class StatusLabel;

class SessionRow : public PressableButton {
public:
    struct Setup {
        std::optional<int> number;        // the key digit; none: no key cap
        bool selected = false;
        bool compact = false;
        std::optional<QString> timeText;  // none: the chat's last-active text
        AgentFace::Sources face = {};     // the face's clock and motion gate
    };

    SessionRow(const quillaro::app::Session& session, const Setup& setup, QWidget* parent = nullptr);

    const quillaro::UUID& chat() const { return id_; }
    // Takes the chat's time text when the rest of `session` and `setup` is
    // what the row shows already, so that a list keeps its rows as time
    // passes; false, and nothing changed, when it is not.
    bool retime(const quillaro::app::Session& session, const Setup& setup);
    QSize sizeHint() const override;

    // The compact dot's colour for a status.
    static QColor dotColor(quillaro::app::SessionStatus status);

protected:
    void paintContent(QPainter& painter, double hover) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double trailingWidth() const;

    quillaro::UUID id_;
    quillaro::app::Agent agent_;
    QString title_;
    QString subtitle_;
    quillaro::app::SessionStatus status_;
    QColor tint_;
    QString time_;
    Setup setup_;
    StatusLabel* statusLabel_ = nullptr;
    AgentFace* face_ = nullptr;
};

}  // namespace quillaro::app
