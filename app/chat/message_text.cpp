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

// Rich text as the label lays it out: in its font, without margins,
// wrapped between words (never inside one) once it has a width.
void layOut(QTextDocument& document, const QString& html, const QFont& font,
            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
    QTextOption option = document.defaultTextOption();
    option.setAlignment(alignment);
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setHtml(html);
}

// Code spans in the app's monospaced face: left to the rich text, they take
// whatever fixed-pitch face the desktop prefers, with its own metrics.
const QString& codeStyle() {
    static const QString style =
        QStringLiteral("<style>code { font-family: '%1' }</style>").arg(monoFont(12.5).family());
    return style;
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
    layOut(document, text(), font(), alignment());
    natural_ = {text(), document.idealWidth(), int(std::ceil(document.size().height()))};
    naturalWidth_ = int(std::ceil(natural_.width)) + 1;
    connect(this, &QLabel::linkActivated, this, [](const QString& link) {
        if (isLiveLink(link)) QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
    });
    connect(this, &QLabel::linkHovered, this, [this](const QString& link) { setToolTip(link); });
}

QString MessageText::blockOf(const QString& html) const {
    const QString& code = codeStyle();
    if (lineSpacing_ <= 0) return code + html;
    return code + QStringLiteral("<div style=\"-qt-line-height-type: line-distance; line-height: %1px\">%2</div>")
                      .arg(lineSpacing_)
                      .arg(html);
}

QSize MessageText::sizeHint() const {
    const int width = std::max(naturalWidth_, 1);
    return {width, std::min(natural_.height, maximumHeight())};
}

QSize MessageText::minimumSizeHint() const {
    // As the label's own: as narrow as its longest word, and as low as its
    // text unwrapped.
    const QString shown = text();
    if (least_.text.constData() != shown.constData() || least_.width < 0)
        least_ = {sizeForWidth(0).width(), shown, sizeForWidth(-1).height()};
    return {least_.width, least_.height};
}

int MessageText::heightForWidth(int width) const {
    // Keyed by the text too, as QLabel::setText does not tell a subclass.
    // Text is laid out in logical pixels, the same at every pixel ratio.
    const QString shown = text();
    for (const Measured& m : measured_)
        if (m.width == width && m.text.constData() == shown.constData()) return m.height;
    const int height = sizeForWidth(width).height();
    measured_[nextMeasured_++ % measured_.size()] = {width, shown, height};
    return height;
}

QSize MessageText::sizeForWidth(int width) const {
    // The label's own sums: its minimum width first, then its margins.
    if (width >= 0 && minimumWidth() > 0) width = std::max(width, minimumWidth());
    const QMargins margins = contentsMargins();
    const int extra = 2 * margin();
    const int textWidth = width < 0 || !wordWrap() ? -1 : std::max(width - extra - margins.left() - margins.right(), 0);
    QSize laidOut;
    if (text().constData() == natural_.text.constData() && (textWidth < 0 || textWidth >= natural_.width)) {
        // Where its longest line fits, no line breaks: the height it has unwrapped.
        laidOut = {std::max(textWidth, int(std::ceil(natural_.width))), natural_.height};
    } else {
        QTextDocument document;
        layOut(document, text(), font(), alignment());
        document.setTextWidth(textWidth);
        laidOut = {int(std::ceil(document.size().width())), int(std::ceil(document.size().height()))};
    }
    return (laidOut + QSize(extra + margins.left() + margins.right(), extra + margins.top() + margins.bottom()))
        .expandedTo(minimumSize());
}

void MessageText::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            natural_.text = QString();  // its lines as made no longer hold
            [[fallthrough]];
        case QEvent::ContentsRectChange:
            measured_.fill({});
            least_ = {};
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
