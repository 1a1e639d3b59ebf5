// PermissionRow: the popup bar's line while the selected chat waits for a
// permission: what is asked ("Run <command>?" or the request's title), who
// asks or why it is risky, and Deny and Allow. A command too long for its
// line is shortened in the middle, never silently: the row says so, the whole
// command is its tooltip, and the model then asks for the second press.
#pragma once

#include <QWidget>

#include "app/popup/popup_model.h"
#include "app/popup/request_button.h"
#include "app/popup/spot_theme.h"

class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(quillaro::app::PopupModel& model, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);

    RequestButton& denyButton() { return *deny_; }
    RequestButton& allowButton() { return *allow_; }
    // The command as the title line shows it (with its "(+N more lines)"
    // note), the whole title line, and whether the command had to be shortened.
    QString shownCommand() const { return command_ + note_; }
    QString shownTitle() const;
    const QString& detail() const { return detail_; }
    bool shortened() const { return shortened_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    double textRight() const;

    quillaro::app::PopupModel& model_;
    quillaro::app::SpotTheme theme_;
    RequestButton* deny_;
    RequestButton* allow_;
    bool isCommand_ = false;
    QString command_;  // the command, or the request's title with its "?"
    QString note_;     // the command's "(+N more lines)", never shortened
    QString detail_;
    bool risky_ = false;
    bool shortened_ = false;
};
