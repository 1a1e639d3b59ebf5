// AlertChipWindow: the alert chip beside the pointer, listing the chats that
// wait, in a window of its own, clear of the desktop's notifications: of a
// notification that shows after it too (the alert's own, a moment later).
// A chip of notes only (also one left with notes once its asking entries
// were answered), and a preview, hide by themselves after a while unless the
// pointer rests on them; the others stay until answered.
#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

#include "app/base/scheduler.h"
#include "app/platform/platform.h"
#include "app/windows/chip_item.h"
#include "app/windows/cursor_panel.h"

namespace quillaro::app {

class AlertChipWindow {
public:
    static constexpr double kHide = 15.0;
    static constexpr double kRecheck = 1.5;

    struct Services {
        Platform& platform;
        Scheduler& scheduler;
        // The view showing `items()`.
        std::function<QWidget*()> view;
        // The global shortcut's key caps, which the chip shows.
        std::function<QStringList()> keycaps;
        // The entries or the chip's visibility changed.
        std::function<void()> changed;
    };

    explicit AlertChipWindow(Services services);
    ~AlertChipWindow();
    AlertChipWindow(const AlertChipWindow&) = delete;
    AlertChipWindow& operator=(const AlertChipWindow&) = delete;

    const std::vector<ChipItem>& items() const { return items_; }
    CursorPanel* panel() const { return panel_; }
    bool visible() const { return panel_ && panel_->isVisible(); }
    void setHovered(bool hovered) { hovered_ = hovered; }

    // Shows these entries by the pointer, in place of any shown before. A
    // preview (the demo alerts) asks nothing of the user: it hides by itself
    // as a chip of notes does.
    void show(std::vector<ChipItem> items, bool preview = false);
    void hide();
    // Keeps the entries `keep` accepts; hides the chip when none is left.
    void keepOnly(const std::function<bool(const ChipItem&)>& keep);

private:
    QStringList keycaps() const;
    // Beside the pointer where the chip was shown, clear of the notifications shown now.
    QRectF frameByPointer() const;
    void keepClearOfNotifications();
    // The width follows the entries' texts as some are answered.
    void fitWidth();
    void hideLaterUnlessAsked();
    void check();

    Services s_;
    QPointer<CursorPanel> panel_;
    std::vector<ChipItem> items_;
    QPointF pointer_;  // where the pointer was as the chip showed
    bool hovered_ = false;
    bool preview_ = false;
    bool leftOfPointer_ = false;  // flipped at the screen's right edge
    Scheduler::Handle task_ = 0;
};

}  // namespace quillaro::app
