#include "app/popup/popup_key_map.h"

#include "app/kit/key_hint.h"

namespace quillaro::app {
namespace {

// An arrow without modifiers, as the field would report it.
std::optional<FieldMove> arrowOf(const PopupKey& key) {
    if (!key.noModifiers()) return std::nullopt;
    switch (key.key) {
        case Qt::Key_Up: return FieldMove::up;
        case Qt::Key_Down: return FieldMove::down;
        case Qt::Key_Left: return FieldMove::left;
        case Qt::Key_Right: return FieldMove::right;
        default: return std::nullopt;
    }
}

}  // namespace

namespace PopupKeyMap {

bool press(PopupModel& popup, const PopupKey& key) {
    using Phase = HandoffModel::Phase;
    const QString chars = key.chars();
    const Phase phase = popup.handoff().phase();

    if (key.noModifiers() && key.key == Qt::Key_Tab) {
        if ((popup.expanded() || popup.searching()) && phase == Phase::off && !popup.newChat()) {
            popup.cyclePlatform();
            return true;
        }
    } else if (key.exactCommand()) {
        const auto target = popup.targetEntry();
        if (chars == QLatin1String("n")) {
            popup.toggleNewChat();
            return true;
        }
        if (chars == QLatin1String(".") && target && target->target.canStop && phase == Phase::off) {
            popup.stopChat(target->target);
            return true;
        }
        // Ctrl+Backspace deletes a word in the field, whatever it holds: removing a
        // chat takes a key no field edits with, pressed twice like the Remove pill.
        if (chars == QLatin1String("r") && target && !target->isAgent && phase == Phase::off) {
            popup.pressRemove(target->target);
            return true;
        }
        if (chars == QLatin1String("v") && popup.pasteKey()) return true;
        // Denies whatever was typed before, once the request was seen.
        if (chars == QLatin1String("d") && popup.permission()) {
            if (popup.requestSeen()) popup.answer(false);
            else popup.holdBack(key, {inAppKeyHint(QStringLiteral("⌘D")), QStringLiteral("deny")});
            return true;
        }
        // The chat's own window: everything the bar cannot show, a shortened command above all.
        if (chars == QLatin1String("o") && target && phase == Phase::off) {
            popup.openChatWindow();
            return true;
        }
        if (chars == QLatin1String("h")) {
            if (phase == Phase::off) popup.startHandoff();
            else popup.handoff().cancel();
            return true;
        }
    }

    switch (phase) {
        case Phase::off: {
            // A paste on its way is the user's text: Return is its, once it
            // shows, never the text's without it nor the request's.
            if (key.isReturn() && popup.pasteComing()) return true;
            if (popup.newChat()) return false;
            if (popup.permission()) {
                // The field is hidden behind the permission row: its keys answer
                // the request and never reach the field, so a reply typed before
                // stays. The arrows still move between the chats.
                if (key.key == Qt::Key_Escape || key.key == Qt::Key_Tab || key.key == Qt::Key_Backtab) return false;
                // A request that just came, or just moved into the bar, takes no
                // answer yet: the key was pressed for something else.
                if (key.isReturn()) {
                    if (popup.requestSeen() || popup.typingOverRequest()) popup.submit();
                    else popup.holdBack(key, {QStringLiteral("⏎"), QStringLiteral("allow")});
                    return true;
                }
                // A paste is the user's text, as a letter is: the field takes
                // it, and Return is then the text's, never the request's.
                if (key.isPaste()) {
                    popup.startTypingOverRequest();
                    return false;
                }
                // Once something is typed, the field takes the keys: letters are text.
                if (popup.typedSinceRequest()) return false;
                if (auto move = arrowOf(key)) {
                    popup.handleMove(*move);
                    return true;
                }
                const bool plain = (key.modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
                if (chars == QLatin1String("d") && (key.modifiers & ~Qt::ShiftModifier) == Qt::NoModifier &&
                    popup.requestSeen()) {
                    popup.answer(false);  // d or D, as the first key
                    return true;
                }
                if (plain && !chars.isEmpty()) {
                    // Someone typing did not mean to answer: this key starts their text.
                    popup.startTypingOverRequest();
                    return false;
                }
                return true;
            }
            const auto n = key.commandDigit();
            if (!popup.replyRequest() || !n) return false;
            const QStringList replies = popup.shownQuickReplies();
            if (*n < 1 || *n > replies.size()) return false;
            if (popup.requestSeen()) popup.sendQuickReply(replies[*n - 1]);
            else
                popup.holdBack(key, {inAppKeyHint(QStringLiteral("⌘%1").arg(*n)),
                                     QStringLiteral("send “%1”").arg(replies[*n - 1])});
            return true;
        }
        case Phase::gathering: return key.key != Qt::Key_Escape;
        case Phase::ready:
        case Phase::copied: {
            if (key.isReturn()) {
                popup.handoff().copy(key.modifiers.testFlag(Qt::ShiftModifier));
                return true;
            }
            if (!key.noModifiers()) return false;
            if (chars == QLatin1String("s")) {
                popup.handoffSave();
                return true;
            }
            bool isNumber = false;
            const int n = chars.toInt(&isNumber);
            const auto others = popup.otherAgents();
            if (isNumber && n >= 1 && n <= static_cast<int>(others.size())) {
                if (phase == Phase::copied) popup.handoffOpen(others[static_cast<size_t>(n - 1)]);
                return true;
            }
            return key.key != Qt::Key_Escape;
        }
    }
    return false;
}

}  // namespace PopupKeyMap
}  // namespace quillaro::app
