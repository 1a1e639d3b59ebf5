// NewChatCard: under the bar while a new chat is being set up: the agents on
// offer (Claude, Codex), the sign-in row while the chosen agent's tool is
// known to be signed out, up to five project folders, and a row to pick
// another folder. The first message is typed into the popup's field.
#pragma once

#include <QWidget>

#include <vector>

#include "app/popup/popup_button.h"
#include "app/popup/popup_model.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class NewChatCard : public QWidget {
    Q_OBJECT
public:
    NewChatCard(quillaro::app::PopupModel& model, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);

    const std::vector<PopupButton*>& agentChips() const { return agents_; }
    PopupButton& signInRow() { return *signIn_; }
    const std::vector<PopupButton*>& folderRows() const { return folders_; }
    PopupButton& chooseRow() { return *choose_; }
    QRectF card() const;
    // Reads the model again; the canvas calls it before it places the card,
    // whose centre follows its height.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    void paintFolderRow(QPainter& p, const QRectF& rect, int index, const QString& folder) const;

    quillaro::app::PopupModel& model_;
    const quillaro::Clock* clock_;
    quillaro::app::SpotTheme theme_;
    std::vector<PopupButton*> agents_;
    PopupButton* signIn_;
    PopupButton* choose_;
    std::vector<PopupButton*> folders_;
    std::vector<QString> shownFolders_;
    double height_ = 0;
    double titleX_ = 0;
    double noteY_ = 0;
};

}  // namespace quillaro::app
