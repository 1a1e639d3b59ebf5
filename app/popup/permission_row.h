// PermissionRow: the popup bar's content while the selected chat waits for a
// permission: what is asked ("Run <command>?" or the request's title), who
// asks (with why a read asks at all, and the agent's own description of the
// command, quoted) or why it is risky, and Deny and Allow. A command too long for the line beside the
// buttons takes up to three lines across a taller bar; only one that even
// those cannot show is shortened, never silently: the row says so, the whole
// command is its tooltip, and the model then asks for the second press.
#pragma once

#include <QWidget>

#include "app/popup/permission_layout.h"
#include "app/popup/popup_model.h"
#include "app/popup/request_button.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(quillaro::app::PopupModel& model, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setScheme(quillaro::app::ColorScheme scheme);

    RequestButton& denyButton() { return *deny_; }
    RequestButton& allowButton() { return *allow_; }
    // The command as the title shows it (with its "(+N more lines)" note),
    // the whole title, its lines, and whether the command had to be shortened.
    QString shownCommand() const { return layout_.lines.join(QString()) + note_; }
    QString shownTitle() const;
    const QStringList& shownLines() const { return layout_.lines; }
    // The command's lines as they are painted (shownLines with each shell word isolated).
    QString paintedLine(int i) const { return layout_.paintedLine(command_, i); }
    // The detail line: who asks and where, then the agent's own words.
    QString detail() const { return detail_ + quote_; }
    // The line below it: why the request asks at all; empty without one.
    const QString& because() const { return because_; }
    // The detail as the line shows it, before the agent's words: its end
    // (the way to confirm, or to show a shortened command all) whole, the
    // agent and project giving way.
    QString shownDetail() const;
    bool shortened() const { return shortened_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A press between the controls is the bar's: it never reaches the canvas
    // behind, where it would close the popup.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void placeButtons(bool below);
    double textLeft() const;
    // The height above the line that says why it asks: the whole row without one.
    double body() const;
    double textRight() const;

    quillaro::app::PopupModel& model_;
    quillaro::app::SpotTheme theme_;
    RequestButton* deny_;
    RequestButton* allow_;
    bool isCommand_ = false;
    quillaro::app::PermissionLayout layout_;  // a title shows as its one line
    QString note_;                            // the command's "(+N more lines)", never shortened
    QString command_;                         // the command line the layout was made of
    QString detail_;
    qsizetype detailEndSize_ = 0;  // the end of the detail that shows whole
    QString quote_;    // the agent's description, after the detail
    QString because_;  // why it asks, on a line of its own
    double becauseHeight_ = 0;
    bool risky_ = false;
    bool shortened_ = false;
};

}  // namespace quillaro::app
