// The popup's keys: which key triggers which action, and whether the key is
// used up before it reaches the text field. Members of PopupModel.
#include "app/popup/popup_model.h"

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

bool PopupModel::keyPressed(const PopupKey& key) {
    const bool used = quickReplyKey(key);
    if (used) emit changed();
    return used;
}

bool PopupModel::quickReplyKey(const PopupKey& key) {
    using Phase = HandoffModel::Phase;
    const QString chars = key.chars();
    const Phase phase = handoff_->phase();

    if (key.noModifiers() && key.key == Qt::Key_Tab) {
        if ((expanded_ || searching()) && phase == Phase::off && !newChat_) {
            cyclePlatform();
            return true;
        }
    } else if (key.exactCommand()) {
        const auto target = targetEntry();
        if (chars == QLatin1String("n")) {
            toggleNewChat();
            return true;
        }
        if (chars == QLatin1String(".") && target && target->target.canStop && phase == Phase::off) {
            stopChat(target->target);
            return true;
        }
        if (key.key == Qt::Key_Backspace && query_.isEmpty() && !pasted_ && target && phase == Phase::off) {
            removeChat(target->target);
            return true;
        }
        if (chars == QLatin1String("v") && pasteKey()) return true;
        // Denies whatever was typed before.
        if (chars == QLatin1String("d") && permission()) {
            answer(false);
            return true;
        }
        // The chat's own window: everything the bar cannot show, a shortened command above all.
        if (chars == QLatin1String("o") && target && phase == Phase::off) {
            openChatWindow();
            return true;
        }
        if (chars == QLatin1String("h")) {
            if (phase == Phase::off) startHandoff();
            else handoff_->cancel();
            return true;
        }
    }

    switch (phase) {
        case Phase::off: {
            if (newChat_) return false;
            if (const auto chat = permission()) {
                // The field is hidden behind the permission row: its keys answer
                // the request and never reach the field, so a reply typed before
                // stays. The arrows still move between the chats.
                if (key.key == Qt::Key_Escape || key.key == Qt::Key_Tab || key.key == Qt::Key_Backtab) return false;
                if (key.isReturn()) {
                    submit();
                    return true;
                }
                // Once something is typed, the field takes the keys: letters are text.
                if (typedSinceRequest()) return false;
                if (auto move = arrowOf(key)) {
                    handleMove(*move);
                    return true;
                }
                const bool plain = (key.modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
                if (chars == QLatin1String("d") && (key.modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
                    answer(false);  // d or D, as the first key
                    return true;
                }
                if (plain && !chars.isEmpty()) {
                    // Someone typing did not mean to answer: this key starts their text.
                    typedOver_ = AllowConfirm::requestOf(*chat);
                    emit changed();
                    return false;
                }
                return true;
            }
            if (!replyRequest() || !key.exactCommand()) return false;
            bool isNumber = false;
            const int n = chars.toInt(&isNumber);
            const QStringList replies = ports_.store.quickReplies();
            if (!isNumber || n < 1 || n > kQuickReplyKeys || n > replies.size()) return false;
            sendQuickReply(replies[n - 1]);
            return true;
        }
        case Phase::gathering: return key.key != Qt::Key_Escape;
        case Phase::ready:
        case Phase::copied: {
            if (key.isReturn()) {
                handoff_->copy(key.modifiers.testFlag(Qt::ShiftModifier));
                return true;
            }
            if (!key.noModifiers()) return false;
            if (chars == QLatin1String("s")) {
                handoffSave();
                return true;
            }
            bool isNumber = false;
            const int n = chars.toInt(&isNumber);
            const auto others = otherAgents();
            if (isNumber && n >= 1 && n <= static_cast<int>(others.size())) {
                if (phase == Phase::copied) handoffOpen(others[static_cast<size_t>(n - 1)]);
                return true;
            }
            return key.key != Qt::Key_Escape;
        }
    }
    return false;
}

bool PopupModel::handleMove(FieldMove move) {
    if (handoff_->phase() != HandoffModel::Phase::off) return true;
    if (newChat_) {
        const int last = std::max(static_cast<int>(folders().size()) - 1, 0);
        if (move == FieldMove::up) folderIndex_ = std::max(folderIndex_ - 1, 0);
        else if (move == FieldMove::down) folderIndex_ = std::min(folderIndex_ + 1, last);
        else return false;
        emit changed();
        return true;
    }
    const bool collapsed = !expanded_ && !searching();
    auto open = [this] {
        expanded_ = true;
        setPos(0);
        settle();
        emit changed();
        return true;
    };
    switch (move) {
        case FieldMove::up:
            if (!collapsed) go(selectedIndex() - 1);
            return true;
        case FieldMove::down:
            if (collapsed) return open();
            go(selectedIndex() + 1);
            return true;
        case FieldMove::right: {
            if (collapsed) return open();
            if (searching()) return false;
            if (auto target = targetEntry(); target && target->isAgent) drill(target->agent);
            return true;
        }
        case FieldMove::left:
            if (collapsed || searching()) return false;
            if (scopedAgent()) back();
            else {
                expanded_ = false;
                settle();
                emit changed();
            }
            return true;
    }
    return false;
}

void PopupModel::submit() {
    if (newChat_) return startNewChat();
    if (handoff_->phase() != HandoffModel::Phase::off) return;
    if (permission()) {
        if (!typingOverRequest()) return allowPressed();
        // Return after typed text meant to send it: the request it stands over is never its answer.
        return flash(QStringLiteral("Still waiting for your answer: clear the text to allow, %1 denies")
                         .arg(inAppKeyHint(QStringLiteral("⌘D"))),
                     NoticeTone::bad);
    }
    const QString message = fullMessage();
    const auto target = targetEntry();
    if (expanded_ && target && !message.isEmpty()) {
        playInterface(SoundSynth::Name::of(SoundSynth::Name::Kind::snap), 0.45f);
        if (ports_.controller.reply(target->target.id, message)) {
            lastSentID_ = target->target.id;
            query_.clear();
            pasted_.reset();
            attachments_.clear();
            ++pops_;
            saveDraft();
            settle();
            emit changed();
        }
        return;
    }
    if ((expanded_ || searching()) && !entries().empty()) return openSelected();
    toggleDial();
}

}  // namespace quillaro::app
