// SessionsIllustration: the Sessions card's well. The three chats that matter
// most (needing the user, then working, then the rest) as a column of
// session cards, as many as the well holds whole; hovering one lifts it and
// dims the others, clicking one opens the chat. With no chats a sleeping face
// and "No chats yet" stand in the middle.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/panel/home_face_veil.h"
#include "app/panel/home_sources.h"
#include "app/panel/stable_face.h"
#include "app/store/view_types.h"

namespace quillaro::app {
class SessionCard;
class AppStore;

class SessionsIllustration : public QWidget {
public:
    SessionsIllustration(quillaro::app::AppStore& store, HomeSources sources, QWidget* parent = nullptr);

    void setAppeared(bool appeared);
    const std::vector<SessionCard*>& cards() const { return cards_; }

    // Runs with the id of the clicked chat.
    std::function<void(const quillaro::UUID&)> openSession;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void readStore();
    // How many cards a well this high holds whole.
    static size_t cardsThatFit(int height);
    // Builds the cards for the chats on show and places them; glide: cards
    // move to their places with the list's spring.
    void showCards(bool glide);
    void layoutCards(bool glide);
    void setHovered(std::optional<quillaro::UUID> id);

    quillaro::app::AppStore& store_;
    HomeSources sources_;
    std::vector<SessionCard*> cards_;
    StableFace* emptyFace_ = nullptr;
    FaceVeil* emptyVeil_ = nullptr;
    std::optional<quillaro::UUID> hovered_;
    bool appeared_ = false;
    bool listed_ = false;  // the column has been filled once: later changes animate
};

}  // namespace quillaro::app
