/*
 * Stacks a title over an optional wrapping explanation, both made by pageLabel.
 */
#include "app/settings/page_title.h"

#include <QVBoxLayout>

#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/settings/page_label.h"

namespace quillaro::app {

PageTitle::PageTitle(const QString& title, std::optional<QString> detail, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setSpacing(4);
    QFont titleFont = uiFont(17, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    title_ = pageLabel(title, titleFont, Palette::text());
    layout->addWidget(title_);
    // Only a missing value leaves the line out and detail_ null, so callers must check it; an
    // empty string still makes a label.
    if (detail) {
        detail_ = pageLabel(*detail, uiFont(11), Palette::muted(), true);
        layout->addWidget(detail_);
    }
}

}  // namespace quillaro::app
