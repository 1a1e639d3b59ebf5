// InputRow: the popup bar's line for typing: one field both searches the
// agents and writes to the selected chat (two lines at most, its font
// dropping from 19 to 14.5 for long text), with the attached files and the
// pasted-text chip before it and, after it, key hints and the small buttons
// (new chat, attach, open the full chat, close while pinned) as the state
// calls for them. The items after the field and the chips before it fade
// (and some grow) in and out with the popup's snappy spring; one on its way
// out keeps its place and takes no clicks. A press anywhere on the row that
// is not a control is the bar's: it never reaches the canvas behind, and a
// drag from it moves the window.
#pragma once

#include <QWidget>

#include <functional>
#include <map>

#include "app/kit/animator.h"
#include "app/kit/wrapping_field.h"
#include "app/popup/bar_icon.h"
#include "app/popup/layer_presence.h"
#include "app/popup/pasted_chip.h"
#include "app/popup/popup_button.h"
#include "app/popup/popup_model.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {
class AttachmentStrip;
class Thumbnails;
class WindowDragger;

class InputRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double minFieldHeight = 21.6;

    // Without thumbnails (a gallery) attached files show no strip.
    InputRow(quillaro::app::PopupModel& model, quillaro::app::Thumbnails* thumbnails, QWidget* parent = nullptr,
             const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);
    // Dragging the row (the field too, while it has not the keyboard) moves
    // the window; `onDragStart` runs once per drag, before it first moves.
    void setDragsWindow(bool drags, std::function<void()> onDragStart);
    // Behind a permission row or a hand-off the row is invisible and takes no
    // clicks, but keeps its text and the keyboard. It fades out and back in
    // over 0.18 s.
    void setConcealed(bool concealed);
    // How visible the field's text is now (0 concealed, 1 shown).
    double textAlpha() const;
    static Animation concealMotion() { return Animation::easeOut(0.18); }
    // How far the field's text has faded in (it follows the bar's growth).
    void setTextShown(double shown);
    // Items then only fade, briefly.
    void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }

    // Reads the popup again: its model, and what the model does not signal
    // (whether the popup is pinned).
    void refresh();

    WrappingField& field() { return *field_; }
    PopupButton& plusButton() { return *plus_; }
    PopupButton& clipButton() { return *clip_; }
    PopupButton& openButton() { return *open_; }
    BarIcon& closeButton() { return *close_; }
    PastedChip& pastedChip() { return *pasted_; }
    quillaro::app::AttachmentStrip* strip() { return strip_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    PopupButton* smallButton(const QString& symbol, double size, QFont::Weight weight, const QString& help);
    PopupButton* hint(const QString& text, double fontSize, double height);
    void relayout();
    // Makes the item come and go with this transition.
    void addItem(QWidget* item, quillaro::app::LayerTransition transition);
    void showText();
    void setItemShown(QWidget* item, bool shown);
    // Whether the item is wanted in the row (it may still be leaving).
    bool itemPresent(QWidget* item) const;

    quillaro::app::PopupModel& model_;
    const quillaro::Clock* clock_;
    quillaro::app::SpotTheme theme_;
    bool concealed_ = false;
    bool concealing_ = false;  // the items come and go with the row's fade
    bool fieldMasked_ = false;  // its text gone, the field shows nothing
    bool reduceMotion_ = false;
    Animator animator_;
    AnimatedValue veil_;  // 1 while concealed
    std::map<QWidget*, std::pair<quillaro::app::LayerPresence*, quillaro::app::LayerTransition>> items_;
    double textShown_ = 1;
    std::function<void()> onDragStart_;
    WindowDragger* dragger_ = nullptr;
    QWidget* handle_;
    quillaro::app::AttachmentStrip* strip_;
    PastedChip* pasted_;
    WrappingField* field_;
    PopupButton* cancelHint_;
    PopupButton* plus_;
    PopupButton* clip_;
    PopupButton* open_;
    PopupButton* handoffHint_;
    PopupButton* sendHint_;
    BarIcon* close_;
};

}  // namespace quillaro::app
