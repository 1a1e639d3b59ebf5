/*
 * Builds the two widgets a chat shows around a permission: the card that asks, and the notice
 * painted afterwards. The card's constructor does nearly all its work: it stacks rows in one
 * column, leaves out those with no text, and hands each button press to the caller's function.
 * Inside it, the command sits in a read-only editor that derives its height from its width and
 * fixes it again at each resize. The notice has no child widgets; its measuring and painting share
 * one font and one text width, so the height it asks for fits the lines it draws.
 */
#include "app/chat/permission_card.h"

#include <QDir>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <cmath>

#include "app/chat/card_parts.h"
#include "app/chat/permission_texts.h"
#include "app/chat/receipt_tone.h"
#include "app/kit/command_block.h"
#include "app/kit/hover_tracker.h"
#include "app/look/continuous_corners.h"
#include "app/store/command_display.h"
#include "app/kit/icon_set.h"
#include "app/kit/pill_button.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/store/request_risk.h"

namespace quillaro::app {

using ChatCards::Symbol;
using ChatCards::withAlpha;

namespace {
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return ChatCards::label(text, font, color, parent);
}
}  // namespace

namespace {

// "Tool" or "Shell" on a faint capsule.
class Badge : public QLabel {
public:
    Badge(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
        setFont(uiFont(9.5, QFont::Medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // These insets make the capsule: it is drawn over the whole rectangle, and the text keeps
        // 6 pixels from its ends.
        setContentsMargins(6, 2, 6, 2);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Palette::muted());
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 15));
        p.drawPath(continuousCapsule(QRectF(rect())));
        // The painter must finish here, because QLabel opens its own on the same widget to draw
        // the text over the capsule.
        p.end();
        QLabel::paintEvent(event);
    }
};

// The command on a dark plate, every line of it: it wraps anywhere, grows to
// twelve lines and scrolls past them, and can be selected but not edited.
// Hidden characters show and each shell word keeps its place in Hebrew or
// Arabic; its copy button, shown under the pointer at its
// top right, copies the command exactly as it runs.
class FullCommand : public QPlainTextEdit {
public:
    static constexpr int kMaxLines = 12;

    // The copy button is made in the initializer list because room() reads its width, both for the
    // viewport margin below and for every height worked out later.
    FullCommand(const QString& command, QWidget* parent) : QPlainTextEdit(parent), copy_(new CopyButton(this)) {
        setObjectName(QStringLiteral("permissionCommand"));
        setReadOnly(true);
        // The editor holds the displayed form of the command, not the command itself. Whatever
        // reads its text back gets that form, which is why the copy button keeps its own copy of
        // the original.
        setPlainText(displayedCommand(command));
        setFont(monoFont(11.5));
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        document()->setDocumentMargin(8);
        // One plate under the text and the button's room beside it.
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 0, 90));
        // The viewport fills itself with Base. Left transparent, it lets the plate painted by the
        // widget show through evenly, instead of laying a second ground over the text area only.
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Palette::text());
        setPalette(palette);
        setBackgroundRole(QPalette::Window);
        setAutoFillBackground(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        copy_->setObjectName(QStringLiteral("copyCommand"));
        // Keeps a strip at the right out of the text area. heightForWidth takes the same strip off
        // its width, so the two must change together or the measured lines will not be the ones
        // shown.
        setViewportMargins(0, 0, room(), 0);
        onHoverAlways(this, [this](bool inside) { copy_->setShown(inside); });
        // The lambda captures the command as it was passed in, so a press copies that and not the
        // displayed text.
        connect(copy_, &QAbstractButton::clicked, this, [this, command] { copy_->copy(command); });
    }

    bool hasHeightForWidth() const override { return true; }
    // Lays the text out in a scratch document, so that asking about a width leaves the live one
    // alone. Font, margin and wrap mode must match those set in the constructor, or the height
    // belongs to other line breaks.
    int heightForWidth(int width) const override {
        QTextDocument copy;
        copy.setDefaultFont(font());
        copy.setDocumentMargin(document()->documentMargin());
        QTextOption option = copy.defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        copy.setDefaultTextOption(option);
        copy.setPlainText(toPlainText());
        copy.setTextWidth(width - room());
        const double line = QFontMetricsF(font()).lineSpacing();
        // The cap counts wrapped lines, not lines of the command. With a line spacing of 15 and
        // the margin of 8, it is 12 * 15 + 16 = 196, and the result is 200, as the frame is 0
        // wide. Three such lines take 45 + 16 + 4 = 65.
        const double most = kMaxLines * line + 2 * document()->documentMargin();
        return int(std::ceil(std::min(copy.size().height(), most))) + 2 * frameWidth() + 4;
    }
    // A hint has no width to go by, so both hints measure the height at 376. The first resize then
    // replaces it with the height for the real width.
    QSize sizeHint() const override { return {240, heightForWidth(376)}; }
    QSize minimumSizeHint() const override { return {120, heightForWidth(376)}; }

protected:
    // A selection is taken from the displayed text, so it goes through withoutIsolates before it
    // is copied. Only plain text is offered, and Qt takes ownership of the returned object.
    QMimeData* createMimeDataFromSelection() const override {
        auto* copied = new QMimeData;
        copied->setText(withoutIsolates(textCursor().selection().toPlainText()));
        return copied;
    }
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        // Puts the button at the left edge of the strip that room() keeps free. At a width of 376
        // and a button 24 wide, it stands at 344, just where the text area ends.
        copy_->move(width() - copy_->width() - 8, 8);
        const int wanted = heightForWidth(width());
        // A scroll bar only for what is past the lines shown.
        setVerticalScrollBarPolicy(document()->lineCount() > kMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Fixing the height brings another resize event. It ends there, since the wanted height
        // depends on the width alone and the second pass finds it already set.
        if (wanted != height()) setFixedHeight(wanted);
    }

private:
    // The room at the right that the copy button keeps free of text.
    int room() const { return copy_->width() + 8; }

    CopyButton* copy_;
};

}  // namespace

// `armed` and `keys` are read only here and have no setters, so showing another state takes a new
// card. Rows are added from top to bottom in the order they are read.
PermissionCard::PermissionCard(const Session& session, const QString& command, const QString& home, bool armed,
                               bool keys, std::function<void(bool)> decide, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("permissionCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new Symbol(QStringLiteral("hand.raised.fill"), 10, Palette::amber(), this));
    header->addWidget(plainLabel(QStringLiteral("Permission needed"), uiFont(10.5, QFont::DemiBold), Palette::amber(), this));
    header->addStretch();
    header->addWidget(new Badge(PermissionTexts::badge(session.requestTitle), this));
    column->addLayout(header);

    auto* title = plainLabel(PermissionTexts::title(session.requestTitle), uiFont(14, QFont::DemiBold), Palette::text(), this);
    title->setWordWrap(true);
    column->addWidget(title);

    if (const auto about = PermissionTexts::description(session.commandDescription)) {
        auto* description = plainLabel(*about, uiFont(11.5), Palette::muted(), this);
        description->setObjectName(QStringLiteral("permissionDescription"));
        description->setWordWrap(true);
        column->addWidget(description);
    }

    // The command as it runs, nothing cut: hidden characters are shown, and
    // the block lists every line.
    column->addWidget(new FullCommand(command, this));

    // Judged once and used twice: the colour of the warning and the tint of Allow come from the
    // same verdict, so they cannot disagree.
    const RequestRisk judged(command, session.commandIsShell, session.requestTitle);
    // A warning without a risk can only be the reminder to press again, so it takes the amber of
    // the card instead of red.
    if (const auto warning = PermissionTexts::warning(judged, armed)) {
        auto* line = plainLabel(*warning, uiFont(10.5, QFont::Medium), judged.risk ? Palette::red() : Palette::amber(), this);
        line->setObjectName(QStringLiteral("permissionWarning"));
        line->setWordWrap(true);
        column->addWidget(line);
    }

    if (const auto where = PermissionTexts::location(session.projectPath, home)) {
        auto* location = plainLabel(*where, monoFont(10.5), Palette::muted(), this);
        location->setObjectName(QStringLiteral("permissionFolder"));
        location->setWordWrap(true);
        column->addWidget(location);
    }

    if (session.askedBecause) {
        auto* because = plainLabel(*session.askedBecause, uiFont(10.5), Palette::muted(), this);
        because->setObjectName(QStringLiteral("permissionAskedBecause"));
        because->setWordWrap(true);
        column->addWidget(because);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    // Without `keys` the buttons get no hint at all, so the card does not promise keys that would
    // not answer it.
    const auto key = [keys](const QString& hint) { return keys ? std::optional<QString>(hint) : std::nullopt; };
    auto* deny = new PillButton(QStringLiteral("Deny"), PillButton::Kind::secondary(), key(QStringLiteral("D")), this);
    auto* allow = new PillButton(armed ? QStringLiteral("Sure?") : QStringLiteral("Allow"),
                                 PillButton::Kind::tinted(judged.risk ? Palette::red() : Palette::amber()),
                                 key(QStringLiteral("⏎")), this);
    deny->setObjectName(QStringLiteral("deny"));
    allow->setObjectName(QStringLiteral("allow"));
    connect(deny, &QAbstractButton::clicked, this, [decide] { decide(false); });
    // The card does not count presses. Allow reports true whether or not it reads "Sure?", and
    // telling a first press from a confirming one is left to whoever passed `decide` and `armed`.
    connect(allow, &QAbstractButton::clicked, this, [decide] { decide(true); });
    buttons->addWidget(deny);
    buttons->addWidget(allow);
    column->addLayout(buttons);
}

void PermissionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the one pixel border lies wholly inside the widget. At a width
    // of 400 its centre runs from 0.5 to 399.5 and its ink from 0 to 400.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(withAlpha(Palette::amber(), 0.06));
    p.setPen(QPen(withAlpha(Palette::amber(), 0.22), 1));
    p.drawPath(continuousRoundedRect(box, 14));
}

Receipt::Receipt(const QString& text, std::optional<NoticeTone> tone, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("receipt"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text, tone);
}

void Receipt::setText(const QString& text, std::optional<NoticeTone> tone) {
    text_ = text;
    // A given tone wins over the words. Each call decides afresh, so a later call without a tone
    // drops the earlier one and judges the new text.
    bad_ = tone ? *tone == NoticeTone::bad : ReceiptTone::isBad(text);
    setAccessibleName(text);
    // The height depends on the text, so the layout has to ask again. The repaint is requested
    // separately, as a new text or colour may leave the size unchanged.
    updateGeometry();
    update();
}

namespace {

constexpr double kReceiptSymbol = 11.5;
QFont receiptFont() { return uiFont(11.5, QFont::Medium); }
// The text's box in a receipt `width` wide: after the symbol, inside the insets.
double receiptTextWidth(double width) { return std::max(1.0, width - 11 - IconSet::side(kReceiptSymbol) - 7 - 11); }

}  // namespace

int Receipt::heightForWidth(int width) const {
    // The box is practically endless in height, so only the width limits the text. With a symbol
    // 14 wide, a receipt of 300 leaves 300 - 11 - 14 - 7 - 11 = 257 for it.
    const QRectF text = QFontMetricsF(receiptFont()).boundingRect(QRectF(0, 0, receiptTextWidth(width), 1e6),
                                                                  Qt::TextWordWrap, text_);
    // The 16 is the 8 pixels above and below the text in paintEvent. Two lines of 15 give 46, and
    // a text lower than the symbol still gets the symbol's height.
    return int(std::ceil(16 + std::max(text.height(), IconSet::side(kReceiptSymbol))));
}

QSize Receipt::sizeHint() const {
    // The width that keeps the text on one line; 22 is the two side insets. Rounding up matters:
    // an advance of 100.4 with a symbol of 14 gives 144, which leaves 101 for the text, where
    // rounding down would make it wrap.
    const double width = 22 + IconSet::side(kReceiptSymbol) + 7 + QFontMetricsF(receiptFont()).horizontalAdvance(text_);
    return {int(std::ceil(width)), heightForWidth(int(std::ceil(width)))};
}

void Receipt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tone = bad_ ? Palette::amber() : Palette::green();
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(tone, 0.10));
    p.drawPath(continuousRoundedRect(QRectF(rect()), 10));
    const double side = IconSet::side(kReceiptSymbol);
    const QRectF symbol(11, (height() - side) / 2, side, side);
    // The saved state keeps the symbol's scale away from the text drawn after it.
    p.save();
    if (symbolScale_) {
        const double scale = symbolScale_();
        // Moving the origin to the symbol's centre and back makes it grow and shrink in place, not
        // away from the widget's corner.
        p.translate(symbol.center());
        p.scale(scale, scale);
        p.translate(-symbol.center());
    }
    IconSet::paint(p, bad_ ? QStringLiteral("exclamationmark.circle.fill") : QStringLiteral("checkmark.circle.fill"), symbol,
                   kReceiptSymbol, tone);
    p.restore();
    // Every word of it, on as many lines as it takes.
    p.setFont(receiptFont());
    p.setPen(Palette::text());
    // The same insets as in heightForWidth: 8 above and below, and the text after the symbol.
    // Changing one without the other cuts lines off or leaves a gap.
    p.drawText(QRectF(11 + side + 7, 8, receiptTextWidth(width()), height() - 16), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               text_);
}

}  // namespace quillaro::app
