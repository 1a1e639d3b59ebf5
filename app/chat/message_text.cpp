#include "app/chat/message_text.h"

#include <QDesktopServices>
#include <QEvent>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

#include "app/chat/inline_markdown.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

using quillaro::app::InlineMarkdown::isLiveLink;
using quillaro::app::InlineMarkdown::toHtml;

namespace {

// Rich text as the label lays it out: in its font, without margins.
void layOut(QTextDocument& document, const QString& html, const QFont& font) {
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setHtml(html);
}

}  // namespace

MessageText::MessageText(const QString& markdown, QWidget* parent, double lineSpacing)
    : QLabel(parent), lineSpacing_(lineSpacing) {
    setTextFormat(Qt::RichText);
    setFont(uiFont(12.5));
    setText(blockOf(toHtml(markdown)));
    setObjectName(QStringLiteral("messageText"));
    setAccessibleName(markdown);
    setWordWrap(true);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::text());
    palette.setColor(QPalette::Link, Palette::blue());
    setPalette(palette);
    QTextDocument document;
    layOut(document, text(), font());
    naturalWidth_ = int(std::ceil(document.idealWidth())) + 1;
    // At that width no line breaks: its height is the one the text already has.
    naturalHeight_ = int(std::ceil(document.size().height()));
    connect(this, &QLabel::linkActivated, this, [](const QString& link) {
        if (isLiveLink(link)) QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
    });
    connect(this, &QLabel::linkHovered, this, [this](const QString& link) { setToolTip(link); });
}

QString MessageText::blockOf(const QString& html) const {
    if (lineSpacing_ <= 0) return html;
    return QStringLiteral("<div style=\"-qt-line-height-type: line-distance; line-height: %1px\">%2</div>")
        .arg(lineSpacing_)
        .arg(html);
}

QSize MessageText::sizeHint() const {
    const int width = std::max(naturalWidth_, 1);
    return {width, std::min(naturalHeight_, maximumHeight())};
}

int MessageText::heightForWidth(int width) const {
    // Keyed by the text too, as QLabel::setText does not tell a subclass.
    // Text is laid out in logical pixels, the same at every pixel ratio.
    const QString shown = text();
    for (const Measured& m : measured_)
        if (m.width == width && m.text.constData() == shown.constData()) return m.height;
    const int height = QLabel::heightForWidth(width);
    measured_[nextMeasured_++ % measured_.size()] = {width, shown, height};
    return height;
}

void MessageText::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ContentsRectChange:
            measured_.fill({});
            break;
        default:
            break;
    }
    QLabel::changeEvent(event);
}

void MessageText::setLineLimit(int lines) {
    if (lines <= 0) {
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // Lines of rich text are measured as the label lays them out.
    QTextDocument sample;
    layOut(sample, blockOf(QStringList(lines, QStringLiteral("x")).join(QStringLiteral("<br>"))), font());
    setMaximumHeight(int(std::floor(sample.size().height())));
}

}  // namespace quillaro::app
