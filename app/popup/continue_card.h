// ContinueCard: under the bar for a selected chat that stopped and cannot
// take a reply from here: why (ended, paused, held by its app, its tool
// signed out) and chips to open the agent's app or to connect the agent. An
// amber edge says a message waits for the agent's sign-in.
#pragma once

#include <QWidget>

#include "app/popup/popup_model.h"
#include "app/popup/small_chip.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class ContinueCard : public QWidget {
    Q_OBJECT
public:
    ContinueCard(quillaro::app::PopupModel& model, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);

    const quillaro::app::CardTexts::ContinueCard& texts() const { return texts_; }
    SmallChip& openChip() { return *open_; }
    SmallChip& connectChip() { return *connect_; }
    QRectF card() const;
    // The explanation's lines as the card paints them.
    QStringList shownExplanation() const;
    // Reads the model again; the canvas calls it before it places the card,
    // whose centre follows its height.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF explanationRect() const;
    double cardHeight() const;

    quillaro::app::PopupModel& model_;
    quillaro::app::SpotTheme theme_;
    std::optional<quillaro::app::Session> chat_;
    quillaro::app::CardTexts::ContinueCard texts_;
    SmallChip* open_;
    SmallChip* connect_;
};

}  // namespace quillaro::app
