#include "app/popup/input_row.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "app/kit/attachment_strip.h"
#include "app/kit/icon_set.h"
#include "app/kit/key_hint.h"
#include "app/kit/window_dragger.h"
#include "app/look/fonts.h"
#include "app/popup/popup_card_look.h"
#include "app/popup/spotlight_layout.h"

namespace quillaro::app {

namespace {

constexpr double leading = 14.4;
constexpr double trailing = 12.6;
constexpr double inputSpacing = 10.8;
constexpr double handleSide = 28.8;
constexpr double buttonWidth = 23.4;
constexpr double buttonHeight = 19.8;
constexpr double hintPadding = 8.1;
constexpr double thumbnail = 30.6;
// The field's text, and its size once the text is long enough to wrap; a
// placeholder too wide for the field is drawn no smaller than the latter,
// or beside chips no smaller than the hints.
constexpr double fieldSize = 19;
constexpr double wrappedFieldSize = 14.5;
constexpr double squeezedPlaceholderSize = 11;
// Items come and go with the row's spring.
const Animation itemMotion = Motion::snappy;

QFont hintFont(double size) { return uiFont(size, QFont::Medium); }

// The files drawn in the bar's own colours, as the pasted chip beside them.
AttachmentStrip::Colors stripColors(const SpotTheme& theme) {
    QColor edge = theme.primaryText();
    edge.setAlphaF(1);
    return {theme.primaryText(), theme.controlFill(), edge};
}

}  // namespace

InputRow::InputRow(PopupModel& model, Thumbnails* thumbnails, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model), clock_(clock), animator_(this, clock), handle_(new QWidget(this)),
      strip_(thumbnails ? new AttachmentStrip(*thumbnails, this, clock) : nullptr),
      pasted_(new PastedChip(model, this, clock)),
      field_(new WrappingField({.autofocus = true, .caretClock = clock}, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(SpotlightLayout::bar.size().toSize());

    handle_->setFixedSize(int(std::ceil(handleSide)), int(std::ceil(handleSide)));
    handle_->setToolTip(PopupModel::barHint());
    handle_->setCursor(Qt::OpenHandCursor);

    if (strip_) {
        strip_->setItemSize(thumbnail);
        strip_->setFit(false);
        strip_->setWrap(false);
        strip_->setRemovable(true);
        strip_->setColors(stripColors(theme_));
        connect(strip_, &AttachmentStrip::removeRequested, this,
                [this](const QString& path) { model_.removeAttachment(path); });
        connect(strip_, &AttachmentStrip::activated, this, [this](const QString& path) { model_.showAttachment(path); });
    }

    field_->setMaxLines(2);
    field_->setSubmitsEmpty(true);
    field_->setOnMove([this](FieldMove move) { return model_.handleMove(move); });
    field_->setPaste([this](Clipboard::Selection selection) {
        if (selection == Clipboard::Selection::primary) model_.pasteSelection();
        else model_.pasteKey();
    });
    connect(&model_, &PopupModel::typePasted, field_, [this](const QString& text) {
        field_->insertPlainText(text);
        field_->ensureCursorVisible();
    });
    connect(field_, &WrappingField::boundTextChanged, this, [this](const QString& text) { model_.setQuery(text); });
    connect(field_, &WrappingField::contentHeightChanged, this, [this](double height) {
        field_->setContentHeight(height);
        relayout();
    });
    connect(field_, &WrappingField::activated, this, [this] { model_.activateTextEntry(); });
    connect(field_, &WrappingField::submitted, this, [this] { model_.submit(); });

    cancelHint_ = hint(inAppKeyHint(QStringLiteral("⌘N")) + QStringLiteral(" cancel"), 10.5, buttonHeight);
    plus_ = smallButton(QStringLiteral("plus"), 9, QFont::Bold,
                        QStringLiteral("Start a new chat with Claude (%1)").arg(inAppKeyHint(QStringLiteral("⌘N"))));
    connect(plus_, &QAbstractButton::clicked, this, [this] { model_.toggleNewChat(); });
    clip_ = smallButton(QStringLiteral("paperclip"), 9, QFont::DemiBold,
                        QStringLiteral("Add images, PDFs or any files (or drag them here)"));
    connect(clip_, &QAbstractButton::clicked, this, [this] { model_.pickFiles(); });
    open_ = smallButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), 8.1, QFont::DemiBold,
                        QStringLiteral("Open the full chat"));
    connect(open_, &QAbstractButton::clicked, this, [this] { model_.openChatWindow(); });
    handoffHint_ = hint(inAppKeyHint(QStringLiteral("⌘H")) + QStringLiteral(" handoff"), 10.5, buttonHeight);
    sendHint_ = hint(QStringLiteral("↩ send"), 11, 21.6);
    close_ = new BarIcon(QStringLiteral("xmark"), QStringLiteral("Close"), this, clock);
    connect(close_, &QAbstractButton::clicked, this, [this] { model_.closePopup(); });

    using T = LayerTransition;
    if (strip_) addItem(strip_, T::scaled(0.85));
    addItem(pasted_, T::scaled(0.85));
    for (QWidget* item : std::initializer_list<QWidget*>{cancelHint_, plus_, clip_, open_, handoffHint_})
        addItem(item, T::fade());
    addItem(sendHint_, T::scaled(0.8));
    addItem(close_, T::scaled(0.6));

    connect(&model_, &PopupModel::changed, this, &InputRow::refresh);
    // Each opening types after the draft it restores, wherever the caret was left.
    connect(&model_, &PopupModel::opened, this, [this] {
        field_->setBoundText(model_.query());
        field_->startAfresh();
    });
    connect(&animator_, &Animator::frame, this, &InputRow::showText);
    dragger_ = new WindowDragger(this, [this] {
        if (onDragStart_) onDragStart_();
    });
    dragger_->setEnabled(false);  // until the intro has settled
    refresh();
}

void InputRow::addItem(QWidget* item, LayerTransition transition) {
    items_[item] = {new LayerPresence(item, clock_), transition};
    item->hide();
}

void InputRow::setItemShown(QWidget* item, bool shown) {
    const auto& [presence, transition] = items_.at(item);
    const LayerMotion motion = concealing_ ? LayerMotion::both(LayerTransition::fade(), concealMotion())
                                           : LayerMotion::both(transition, itemMotion);
    presence->setPresent(shown, motion, reduceMotion_);
    item->setVisible(presence->onScreen());
}

bool InputRow::itemPresent(QWidget* item) const { return items_.at(item).first->present(); }

PopupButton* InputRow::smallButton(const QString& symbol, double size, QFont::Weight weight, const QString& help) {
    auto* button = new PopupButton(0.95, 0, this);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setFixedSize(int(std::round(buttonWidth)), int(std::round(buttonHeight)));
    button->setPaint([this, symbol, size, weight](QPainter& p, const QRectF& rect, double) {
        PopupCard::paintCapsule(p, rect, theme_.controlFill());
        IconSet::paint(p, symbol, rect, size, theme_.secondaryText(), weight);
    });
    return button;
}

PopupButton* InputRow::hint(const QString& text, double fontSize, double height) {
    auto* label = new PopupButton(1, 0, this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFocusPolicy(Qt::NoFocus);
    label->setText(text);
    label->setFixedSize(int(std::ceil(2 * hintPadding + QFontMetricsF(hintFont(fontSize)).horizontalAdvance(text))),
                        int(std::round(height)));
    label->setPaint([this, text, fontSize](QPainter& p, const QRectF& rect, double) {
        PopupCard::paintCapsule(p, rect, theme_.controlFill());
        p.setFont(hintFont(fontSize));
        p.setPen(theme_.secondaryText());
        p.drawText(rect, Qt::AlignCenter, text);
    });
    return label;
}

void InputRow::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    if (strip_) strip_->setColors(stripColors(theme_));
    pasted_->setScheme(scheme);
    close_->setScheme(scheme);
    refresh();
    for (auto* child : findChildren<PopupButton*>()) child->update();
    update();
}

void InputRow::setDragsWindow(bool drags, std::function<void()> onDragStart) {
    onDragStart_ = onDragStart;
    dragger_->setEnabled(drags);
    field_->setDragsWindow(drags, std::move(onDragStart));
}

// The handle, the hints and the room between the items are the bar's, not the canvas's.
void InputRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void InputRow::setTextShown(double shown) {
    if (shown == textShown_) return;
    textShown_ = shown;
    showText();
}

double InputRow::textAlpha() const { return textShown_ * (1 - std::clamp(veil_.value(animator_.now()), 0.0, 1.0)); }

void InputRow::showText() {
    // The hints and buttons come in with the text; hiding, they go their own way.
    for (const auto& [item, presence] : items_) presence.first->setShade(textShown_);
    const double alpha = textAlpha();
    field_->setTextColor(fadedBy(theme_.fieldText(), alpha));
    field_->setPlaceholderColor(fadedBy(theme_.fieldPlaceholder(), alpha));
    // Its text gone, the field keeps the keyboard but shows nothing: Qt's own
    // caret, drawn zero wide, would still show as a blinking hairline under a
    // scaled painter (the popup drawn smaller on a small screen).
    if ((alpha <= 0) == fieldMasked_) return;
    fieldMasked_ = alpha <= 0;
    if (fieldMasked_) field_->setMask(QRegion(-1, -1, 1, 1));
    else field_->clearMask();
}

void InputRow::setConcealed(bool concealed) {
    if (concealed == concealed_) return;
    concealed_ = concealed;
    setAttribute(Qt::WA_TransparentForMouseEvents, concealed);
    animator_.animate(veil_, concealed ? 1 : 0, concealMotion());
    concealing_ = true;
    refresh();
    concealing_ = false;
}

void InputRow::refresh() {
    const bool typed = !model_.query().isEmpty();
    const bool pasted = model_.pasted().has_value();
    const bool attached = !model_.attachments().isEmpty();
    const bool bare = !typed && !pasted && !attached;
    const bool target = model_.expanded() && model_.targetEntry().has_value();

    field_->setBoundText(model_.query());
    field_->setPlaceholder(pasted ? QStringLiteral("Add a note…") : model_.placeholder());
    // Beside a pasted block or files, what the field asks for ("Add a
    // note…") keeps to its one line where the chips squeeze it, drawn down
    // to the size of the hints beside it rather than broken over two.
    const bool squeezed = pasted || attached;
    field_->setPlaceholderMinimumSize(squeezed ? squeezedPlaceholderSize : wrappedFieldSize);
    field_->setPlaceholderWraps(!squeezed);
    field_->setFontSize(model_.wrapsInBar() ? wrappedFieldSize : fieldSize);
    showText();

    const bool shown = !concealed_;
    if (strip_) {
        // A strip on its way out keeps the files it showed.
        if (attached && strip_->files() != model_.attachments()) strip_->setFiles(model_.attachments());
        setItemShown(strip_, shown && attached);
    }
    setItemShown(pasted_, shown && pasted);
    setItemShown(cancelHint_, shown && model_.newChat() && !typed);
    setItemShown(plus_, shown && !model_.newChat() && bare);
    setItemShown(clip_, shown && bare);
    const bool openShown = shown && target && bare && !model_.newChat();
    setItemShown(open_, openShown);
    setItemShown(handoffHint_, openShown);
    // Return over a permission request never sends: it asks to clear the text.
    setItemShown(sendHint_, shown && target && !model_.fullMessage().isEmpty() && !model_.permission());
    setItemShown(close_, shown && model_.pinned());
    relayout();
    field_->measure();
}

void InputRow::relayout() {
    const double middle = height() / 2.0;
    auto place = [middle](QWidget* widget, double x) {
        widget->move(int(std::lround(x)), int(std::lround(middle - widget->height() / 2.0)));
        return x + widget->width() + inputSpacing;
    };
    double x = place(handle_, leading);
    // An item on its way out stays where it was and leaves its room to the others.
    if (strip_ && itemPresent(strip_)) {
        strip_->setFixedSize(strip_->sizeHint());
        x = place(strip_, x);
    }
    if (itemPresent(pasted_)) x = place(pasted_, x);

    // The trailing items, right to left.
    double right = width() - trailing;
    for (QWidget* widget : std::initializer_list<QWidget*>{close_, sendHint_, handoffHint_, open_, clip_, plus_, cancelHint_}) {
        if (!itemPresent(widget)) continue;
        right -= widget->width();
        widget->move(int(std::lround(right)), int(std::lround(middle - widget->height() / 2.0)));
        right -= inputSpacing;
    }
    const double fieldHeight = std::max(minFieldHeight, field_->contentHeight());
    field_->setGeometry(int(std::lround(x)), int(std::lround(middle - fieldHeight / 2)),
                        std::max(1, int(std::lround(right - x))), int(std::ceil(fieldHeight)));
}

}  // namespace quillaro::app
