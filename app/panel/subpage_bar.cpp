#include "app/panel/subpage_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kit/hairline.h"
#include "app/kit/icon_button.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

SubpageBar::SubpageBar(const QString& title, std::function<void()> back, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(40);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    auto* button = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Back to the dashboard"), false, bar);
    QObject::connect(button, &IconButton::clicked, bar, [back = std::move(back)] { back(); });
    auto* text = new QLabel(title, bar);
    text->setTextFormat(Qt::PlainText);
    text->setFont(uiFont(12, QFont::DemiBold));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Palette::muted());
    text->setPalette(palette);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long title stays on the bar
    row->addWidget(button);
    row->addWidget(text, 1);
    column->addWidget(bar);
    column->addWidget(new Hairline(false, this));
}

}  // namespace quillaro::app
