// ComposerView: the reply box at the foot of a chat: quick-reply chips, the
// attached files, the attach button, the growing field and the send button.
// It draws and forwards input; what it holds and sends is its ComposerState.
// The box lights up in the chat's colour while the field has the keyboard
// (and swells a little as it takes it), the field grows with its text and the
// send button comes alive when there is something to send.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "app/chat/composer_state.h"
#include "app/kit/animator.h"

class QHBoxLayout;

namespace quillaro::app {
class WrappingField;
class PressableButton;
class MotionGate;
class Attachments;
class AttachmentStrip;
class Thumbnails;
class Clipboard;

class ComposerView : public QWidget {
public:
    struct Parts {
        quillaro::app::Attachments* attachments = nullptr;  // picking and dropping; none hides the attach button
        quillaro::app::Thumbnails* thumbnails = nullptr;    // the strip of attached files; none shows no strip
        // Said when a drop brought no file.
        std::function<void(const QString&)> flash;
        quillaro::app::Scheduler* scheduler = nullptr;  // the GUI thread's when absent
        MotionGate* gate = nullptr;                     // reduce motion; the shared gate when absent
        const quillaro::Clock* clock = nullptr;         // the animations' clock; monotonic when absent
        // A click on an attached file.
        std::function<void(const QString&)> showFile;
        // Runs the file picker, keeping the card open meanwhile.
        std::function<void(const std::function<void()>&)> whileDialog = nullptr;
        // Pastes: read without holding the event loop; Qt's own read when absent.
        quillaro::app::Clipboard* clipboard = nullptr;
    };

    ComposerView(std::unique_ptr<quillaro::app::ComposerState> state, Parts parts, QWidget* parent = nullptr);
    ~ComposerView() override;

    // The chat as it is now: the placeholder and the chips follow it.
    void setChat(const quillaro::app::Session& session, quillaro::app::ContinuePlan plan, const QStringList& quickReplies);
    quillaro::app::ComposerState& state() { return *state_; }
    WrappingField* field() const { return field_; }
    // The looks that move, at the animator's now: how far the focus look has
    // come in (0 to 1), the box's swell (its scale) and the field's height.
    double typingAmount() const { return typing_.value(animator_.now()); }
    double boxScale() const;
    double fieldHeight() const { return fieldHeight_.value(animator_.now()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void focusChanged(bool focused);
    void rebuildChips(const QStringList& replies);

    std::unique_ptr<quillaro::app::ComposerState> state_;
    Parts parts_;
    quillaro::app::Session session_;
    quillaro::app::ContinuePlan plan_ = quillaro::app::ContinuePlan::replyNow;
    QStringList quickReplies_;
    bool dropTargeted_ = false;
    QWidget* chipsHolder_ = nullptr;
    QWidget* chips_ = nullptr;
    QHBoxLayout* chipRow_ = nullptr;
    quillaro::app::AttachmentStrip* strip_ = nullptr;
    QWidget* inputBox_ = nullptr;
    WrappingField* field_ = nullptr;
    PressableButton* send_ = nullptr;
    quillaro::app::Scheduler& scheduler_;
    MotionGate& gate_;
    Animator animator_;
    AnimatedValue typing_;
    AnimatedValue pulse_;  // 0 at rest, 1 swollen
    AnimatedValue fieldHeight_;
    quillaro::app::Scheduler::Handle pulseBack_ = 0;
};

}  // namespace quillaro::app
