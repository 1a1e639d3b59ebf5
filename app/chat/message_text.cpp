#include "app/chat/message_text.h"

#include <QDesktopServices>
#include <QStringList>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>

#include <cmath>

#include "app/chat/inline_markdown.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

using quillaro::app::InlineMarkdown::isLiveLink;
using quillaro::app::InlineMarkdown::toHtml;

MessageText::MessageText(const QString& markdown, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setText(toHtml(markdown));
    setObjectName(QStringLiteral("messageText"));
    setAccessibleName(markdown);
    setWordWrap(true);
    setFont(uiFont(12.5));
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::text());
    palette.setColor(QPalette::Link, Palette::blue());
    setPalette(palette);
    connect(this, &QLabel::linkActivated, this, [](const QString& link) {
        if (isLiveLink(link)) QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
    });
    connect(this, &QLabel::linkHovered, this, [this](const QString& link) { setToolTip(link); });
}

void MessageText::setLineLimit(int lines) {
    if (lines <= 0) {
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // Lines of rich text are measured as the label lays them out.
    QTextDocument sample;
    sample.setDefaultFont(font());
    sample.setDocumentMargin(0);
    sample.setHtml(QStringList(lines, QStringLiteral("x")).join(QStringLiteral("<br>")));
    setMaximumHeight(int(std::floor(sample.size().height())));
}
