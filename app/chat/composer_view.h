// ComposerView: the reply box at the foot of a chat: quick-reply chips, the
// attached files, the attach button, the growing field and the send button.
// It draws and forwards input; what it holds and sends is its ComposerState.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "app/chat/composer_state.h"

class QHBoxLayout;
class WrappingField;
class PressableButton;

namespace quillaro::app {
class Attachments;
class AttachmentStrip;
class Thumbnails;
}  // namespace quillaro::app

class ComposerView : public QWidget {
public:
    struct Parts {
        quillaro::app::Attachments* attachments = nullptr;  // picking and dropping; none hides the attach button
        quillaro::app::Thumbnails* thumbnails = nullptr;    // the strip of attached files; none shows no strip
        // Said when a drop brought no file.
        std::function<void(const QString&)> flash;
    };

    ComposerView(std::unique_ptr<quillaro::app::ComposerState> state, Parts parts, QWidget* parent = nullptr);
    ~ComposerView() override;

    // The chat as it is now: the placeholder and the chips follow it.
    void setChat(const quillaro::app::Session& session, quillaro::app::ContinuePlan plan, const QStringList& quickReplies);
    quillaro::app::ComposerState& state() { return *state_; }
    WrappingField* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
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
};
