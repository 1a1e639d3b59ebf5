// The pieces every group of the settings page is made of: the titled group
// (a muted header over a card), a row with a title and a trailing control
// (at least 38 px high), and the amber line of a short warning.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quillaro::app {
class GroupCard;

// Adds the titled group to `page` and gives its card, to be filled.
QWidget* settingsGroup(const QString& title, GroupCard*& card);
QWidget* settingsRow(const QString& title, QWidget* control);
// An amber line under a control, hidden until it gets a text.
QLabel* warningLine();

}  // namespace quillaro::app
