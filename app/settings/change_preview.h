// The hook change preview inside an open agent row: the title, one line per
// hook entry (green for an entry added, red for one removed) on a dark box,
// and "Cancel" with "Connect" or "Disconnect" at the trailing edge; under
// them, when the file changed while an earlier preview was open, a line that
// says so.
#pragma once

#include <QWidget>

#include <functional>

#include "app/settings/hook_change_preview.h"

class QLabel;

namespace quillaro::app {
class PillButton;

class ChangePreview : public QWidget {
public:
    ChangePreview(const HookChangePreview& preview, std::function<void()> confirm, std::function<void()> cancel,
                  QWidget* parent = nullptr);
    QLabel* title() const { return title_; }
    QStringList lineTexts() const;
    PillButton* confirmButton() const { return confirm_; }
    PillButton* cancelButton() const { return cancel_; }
    // Empty when the preview says nothing changed.
    QString changedText() const { return changed_; }

private:
    QLabel* title_;
    QList<QLabel*> lines_;
    PillButton* confirm_;
    PillButton* cancel_;
    QString changed_;
};

}  // namespace quillaro::app
