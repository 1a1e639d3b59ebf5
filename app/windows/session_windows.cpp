/*
 * Keeps at most one open window per chat: a second open() raises the one there. close() moves the
 * window from panels_ to closing_ before it fades, so the same chat can open a new one meanwhile.
 * Both lists hold guarded pointers, since a window may be destroyed while its entry stays; the
 * destructor deletes whatever is left in either.
 */
#include "app/windows/session_windows.h"

#include "app/kit/first_place.h"
#include "app/windows/shown_once_drawn.h"
#include "app/windows/window_placement.h"

namespace quillaro::app {

SessionWindows::~SessionWindows() {
    for (auto& [chat, window] : panels_) delete window.data();
    for (auto& window : closing_) delete window.data();
}

// Null for a chat with no entry, and also for one whose window is gone; open() then builds another
// and overwrites the entry.
CursorPanel* SessionWindows::window(const UUID& chat) const {
    auto found = panels_.find(chat);
    return found == panels_.end() ? nullptr : found->second.data();
}

bool SessionWindows::open(const UUID& chat, const QRectF& from, bool keyboard) {
    auto takeKeyboard = [&](CursorPanel& window) {
        if (!keyboard) return;
        window.setPermitsKeyboard(true);
        parts_.platform.windows->activate(window);
    };
    if (auto* existing = window(chat)) {
        existing->raise();
        takeKeyboard(*existing);
        return false;
    }
    // Without a rectangle to open from, the pointer serves as an anchor of no size.
    const QRectF anchor = from.isNull() ? QRectF(parts_.platform.screens->pointer(), QSizeF(0, 0)) : from;
    auto screen = parts_.platform.screens->screenAt(anchor.center());
    const QRectF visible = screen ? screen->visibleFrame : QRectF();
    // The count is taken before this window is added, so the first gets 0.
    const QRectF frame = WindowPlacement::sessionWindowFrame(anchor, int(panels_.size()), visible);
    auto* window = new CursorPanel(*parts_.platform.windows, QStringLiteral("Quillaro session"), WindowSystem::Listing::taskbar);
    window->setKeyOnClick(true);
    window->setFrame(frame, parts_.platform.screens->space());
    auto* place = new FirstPlace(*window);
    place->put(window->pos());
    window->setContent(parts_.view(chat, WindowPlacement::sessionWindowOrigin(anchor, frame)));
    // Mapped already taking the keyboard: a window manager that reads a
    // window's input hint as it maps it (i3) would otherwise only offer it
    // the focus, which Qt leaves unanswered, and keep it active without keys.
    if (keyboard) window->setPermitsKeyboard(true);
    showOnceDrawn(*window);
    window->raise();
    takeKeyboard(*window);
    panels_[chat] = window;
    return true;
}

void SessionWindows::close(const UUID& chat) {
    auto found = panels_.find(chat);
    if (found == panels_.end()) return;
    // Copied out first, because the erase invalidates the iterator.
    QPointer<CursorPanel> window = found->second;
    panels_.erase(found);
    // Drops the entries of windows deleted since the last close, so the list doesn't keep growing.
    std::erase_if(closing_, [](const QPointer<CursorPanel>& gone) { return gone.isNull(); });
    if (!window) return;
    closing_.push_back(window);
    window->setPermitsKeyboard(false);
    window->setIgnoresMouse(true);
    // Holds a guarded copy, as the window may be gone by the time the fade ends.
    auto finish = [window] {
        if (window) window->deleteLater();
    };
    if (parts_.reduceMotion()) {
        window->hide();
        finish();
    } else {
        // The content fades itself too, where no compositor fades the window.
        emit window->closing(kFade);
        parts_.fade(*window, 1, 0, kFade, [window, finish] {
            if (window) window->hide();
            finish();
        });
    }
}

std::optional<UUID> SessionWindows::chatOf(const QWidget* window) const {
    for (const auto& [chat, panel] : panels_)
        if (panel && panel == window) return chat;
    return std::nullopt;
}

// Collects the chats first: close() erases from panels_, which would break a loop over it.
void SessionWindows::closeAll() {
    std::vector<UUID> open;
    for (const auto& [chat, window] : panels_) open.push_back(chat);
    for (const auto& chat : open) close(chat);
}

}  // namespace quillaro::app
