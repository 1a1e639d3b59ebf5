/*
 * Places the chip's window by the pointer, fills it and takes it away. show() records the pointer
 * once, and later moves for notifications start from that point, so the chip does not follow the
 * pointer. keepOnly() narrows the entries and refits the width in place. A single handle, task_,
 * drives the hiding: nonzero means a check is pending, and check() either hides the chip or asks
 * again while it is hovered.
 */
#include "app/windows/alert_chip_window.h"

#include <algorithm>
#include <utility>

#include "app/base/first_frame_gate.h"
#include "app/windows/alert_chip_view.h"
#include "app/windows/clear_of_notifications.h"
#include "app/windows/window_placement.h"

namespace quillaro::app {

AlertChipWindow::AlertChipWindow(Services services) : s_(std::move(services)) {
    if (s_.platform.notifications) s_.platform.notifications->onScreenChanged = [this] { keepClearOfNotifications(); };
}

QStringList AlertChipWindow::keycaps() const { return s_.keycaps ? s_.keycaps() : QStringList(); }

AlertChipWindow::~AlertChipWindow() {
    // The callback captures `this`, as does the pending task, so both are withdrawn before the
    // members go.
    if (s_.platform.notifications) s_.platform.notifications->onScreenChanged = nullptr;
    s_.scheduler.cancel(task_);
    delete panel_.data();
}

QRectF AlertChipWindow::frameByPointer() const {
    auto screen = s_.platform.screens->screenAt(pointer_);
    const double width = AlertChipView::widthFor(items_, keycaps(), screen ? screen->ratio : 1);
    return clearOfNotifications(
        WindowPlacement::chipFrame(pointer_, int(items_.size()), screen ? screen->visibleFrame : QRectF(), width),
        *s_.platform.screens, s_.platform.notifications.get());
}

void AlertChipWindow::keepClearOfNotifications() {
    if (!visible()) return;
    const ScreenSpace space = s_.platform.screens->space();
    const QRectF frame = frameByPointer();
    // Compared as window geometry, so a change of notifications that leaves the chip's place alone
    // does not set the frame again.
    if (CursorPanel::geometryFor(frame, space) != panel_->geometry()) panel_->setFrame(frame, space);
}

void AlertChipWindow::show(std::vector<ChipItem> items, bool preview) {
    // Must come before the new entries are stored, since hide() clears items_; it also cancels the
    // previous chip's countdown and resets the hover.
    hide();
    items_ = std::move(items);
    preview_ = preview;
    pointer_ = s_.platform.screens->pointer();
    const QRectF frame = frameByPointer();
    leftOfPointer_ = frame.right() < pointer_.x();
    if (!panel_) {
        panel_ = new CursorPanel(*s_.platform.windows, QStringLiteral("Quillaro alert"));
        panel_->setKeepsFrame(true);
    }
    panel_->setFrame(frame, s_.platform.screens->space());
    panel_->setIgnoresMouse(false);
    panel_->setContent(s_.view());
    panel_->show();
    panel_->raise();
    FirstFrameGate::shared().expect(panel_->windowHandle());
    hideLaterUnlessAsked();
    s_.changed();
}

void AlertChipWindow::fitWidth() {
    // One chat left has a longer headline than a count of them. The chip
    // keeps the edge by the pointer and is kept on the screen.
    const ScreenSpace space = s_.platform.screens->space();
    const QRectF old = panel_->frame(space);
    QRectF frame = old;
    const auto screen = s_.platform.screens->screenAt(old.center());
    frame.setWidth(WindowPlacement::chipWidth(int(items_.size()),
                                              AlertChipView::widthFor(items_, keycaps(), screen ? screen->ratio : 1)));
    // setWidth() keeps the left edge, so a chip left of the pointer gets its right edge back: 100
    // to 420 widened to 360 becomes 60 to 420.
    if (leftOfPointer_) frame.moveRight(old.right());
    if (screen && frame.right() > screen->visibleFrame.right()) frame.moveRight(screen->visibleFrame.right());
    if (frame != old) panel_->setFrame(frame, space);
}

void AlertChipWindow::hideLaterUnlessAsked() {
    // Entries that ask for the user keep the chip up until they are answered.
    const bool allNotes = std::all_of(items_.begin(), items_.end(), [](const ChipItem& e) { return e.note; });
    // A pending check is left running, so answering further entries does not start the countdown
    // anew.
    if ((allNotes || preview_) && !task_) task_ = s_.scheduler.after(kHide, [this] { check(); });
}

void AlertChipWindow::check() {
    // This task has fired, so its handle is dropped before hide() could cancel it or a recheck
    // replaces it.
    task_ = 0;
    if (!hovered_) {
        hide();
    } else {
        task_ = s_.scheduler.after(kRecheck, [this] { check(); });
    }
    s_.changed();
}

void AlertChipWindow::hide() {
    s_.scheduler.cancel(std::exchange(task_, 0));
    if (panel_) {
        panel_->hide();
        panel_->removeContent();
    }
    items_.clear();
    hovered_ = false;
}

void AlertChipWindow::keepOnly(const std::function<bool(const ChipItem&)>& keep) {
    if (!visible() || items_.empty()) return;
    std::vector<ChipItem> kept;
    std::copy_if(items_.begin(), items_.end(), std::back_inserter(kept), keep);
    if (kept.empty()) return hide();
    // Entries are only ever dropped here, so an equal count means nothing changed.
    if (kept.size() != items_.size()) {
        items_ = std::move(kept);
        fitWidth();
        hideLaterUnlessAsked();
        s_.changed();
    }
}

}  // namespace quillaro::app
