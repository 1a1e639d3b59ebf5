// The copy controls of a chat. CopyChip: "Copy" under a message; it reads
// "Copied" while the thread's marker names its message, fading between the
// two, and brightens under the pointer. CopyChatButton: the top bar's button
// that copies the whole chat and shows a check for 1.4 s. A message bubble's
// context menu ("Copy message") copies through the same marker.
#pragma once

#include <QPointer>

#include <vector>

#include "app/chat/copy_marker.h"
#include "app/kit/icon_button.h"
#include "app/kit/pressable_button.h"

namespace quillaro::app {

class CopyChip : public PressableButton {
public:
    CopyChip(QString copyText, const quillaro::UUID& id, CopyMarker& marker, QWidget* parent = nullptr,
             const quillaro::Clock* clock = nullptr);

    bool copied() const { return copied_.target() == 1; }
    // How far the "Copied" look has come in at the animator's now (0 to 1).
    double copiedAmount() const { return copied_.value(now()); }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    void follow();

    QString copyText_;
    quillaro::UUID id_;
    QPointer<CopyMarker> marker_;
    AnimatedValue copied_;
};

class CopyChatButton : public IconButton {
public:
    CopyChatButton(quillaro::app::Scheduler& scheduler, QWidget* parent = nullptr);
    ~CopyChatButton() override;

    void setCopyText(const QString& text) { text_ = text; }
    bool done() const { return active(); }

private:
    void setDone(bool done);

    quillaro::app::Scheduler& scheduler_;
    QString text_;
    std::vector<quillaro::app::Scheduler::Handle> resets_;
};

// Gives a message bubble its context menu with "Copy message".
void addCopyMenu(QWidget* bubble, const QString& text, const quillaro::UUID& id, CopyMarker& marker);

}  // namespace quillaro::app
