// PastedChip: the input row's capsule for a pasted block of text: its line
// count ("Pasted · 3 lines") and a button that removes the block.
#pragma once

#include <QWidget>

#include "app/popup/popup_button.h"
#include "app/popup/popup_model.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class PastedChip : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 21.6;

    PastedChip(quillaro::app::PopupModel& model, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);
    const QString& label() const { return label_; }
    PopupButton& removeButton() { return *remove_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    quillaro::app::PopupModel& model_;
    quillaro::app::SpotTheme theme_;
    PopupButton* remove_;
    QString label_;
};

}  // namespace quillaro::app
