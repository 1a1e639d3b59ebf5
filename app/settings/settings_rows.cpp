/*
 * Builds the pieces a settings page stacks: a header over a card, a row that keeps its control at
 * the right edge, and a warning label that starts hidden; the group and the row are made without a
 * parent, so the caller must put them in a layout or delete them.
 */
#include "app/settings/settings_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/settings/group_card.h"
#include "app/settings/page_label.h"

namespace quillaro::app {

QWidget* settingsGroup(const QString& title, GroupCard*& card) {
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* header = pageLabel(title, uiFont(11, QFont::DemiBold), Palette::muted());
    header->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(header);
    // Handed back through the reference for the caller to fill; the layout makes `group` its
    // parent, so it goes with the group.
    card = new GroupCard;
    layout->addWidget(card);
    return group;
}

QWidget* settingsRow(const QString& title, QWidget* control) {
    auto* row = new QWidget;
    row->setMinimumHeight(38);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(pageLabel(title, uiFont(12), Palette::text()));
    layout->addStretch(1);
    layout->addWidget(control);
    return row;
}

QLabel* warningLine() {
    auto* line = pageLabel({}, uiFont(10.5), Palette::amber(), true);
    line->setContentsMargins(12, 0, 12, 8);
    // An explicit hide() lasts when the parent is shown, so the line takes no room until someone
    // shows it.
    line->hide();
    return line;
}

}  // namespace quillaro::app
