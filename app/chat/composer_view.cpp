#include "app/chat/composer_view.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/attachments/attachment_picker.h"
#include "app/attachments/attachments.h"
#include "app/chat/chat_motion.h"
#include "app/chat/look_effect.h"
#include "app/kit/attachment_strip.h"
#include "app/kit/icon_button.h"
#include "app/kit/icon_set.h"
#include "app/kit/pressable_button.h"
#include "app/kit/wrapping_field.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/store/draft_store.h"

namespace quillaro::app {

namespace {

// A quick reply on a faint capsule.
class Chip : public PressableButton {
public:
    Chip(const QString& text, QWidget* parent) : PressableButton(0.94, 0.12, parent) {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {int(std::ceil(QFontMetricsF(uiFont(11, QFont::Medium)).horizontalAdvance(text()) + 20)), 24};
    }

protected:
    void paintContent(QPainter& p, double hover) override {
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(QColor(255, 255, 255, int(255 * (0.06 + 0.04 * hover))));
        p.setPen(QPen(QColor(255, 255, 255, 15), 1));
        p.drawPath(continuousCapsule(box));
        QColor ink = Palette::text();
        ink.setAlphaF(float(0.8 + 0.2 * hover));
        p.setPen(ink);
        p.setFont(uiFont(11, QFont::Medium));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

// The quick replies' row: it scrolls sideways (the wheel too) when the chips
// are wider than the page, and an end with more beyond it fades out rather
// than cutting a chip at the edge.
class ChipRow : public QScrollArea {
public:
    static constexpr double fade = 24;

    explicit ChipRow(QWidget* parent) : QScrollArea(parent), fade_(new QGraphicsOpacityEffect(this)) {
        fade_->setEnabled(false);
        setGraphicsEffect(fade_);
        setObjectName(QStringLiteral("quickReplies"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setFixedHeight(24);
        viewport()->setAutoFillBackground(false);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ChipRow::updateFade);
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ChipRow::updateFade);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        updateFade();
    }
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        QScrollBar& bar = *horizontalScrollBar();
        const int before = bar.value();
        bar.setValue(before - (delta.x() != 0 ? delta.x() : delta.y()) / 4);
        event->setAccepted(bar.value() != before);
    }

private:
    // The fade is switched off, never deleted, when nothing lies beyond the
    // ends: the range changes while Qt shows the row and walks its children,
    // and a child deleted then would be read after it went.
    void updateFade() {
        const QScrollBar& bar = *horizontalScrollBar();
        const bool left = bar.value() > bar.minimum(), right = bar.value() < bar.maximum();
        fade_->setEnabled(left || right);
        if (!left && !right) return;
        const double edge = std::min(0.5, fade / std::max(1, width()));
        QLinearGradient mask(0, 0, 1, 0);
        mask.setCoordinateMode(QGradient::ObjectBoundingMode);
        mask.setColorAt(0, left ? Qt::transparent : Qt::black);
        mask.setColorAt(edge, Qt::black);
        mask.setColorAt(1 - edge, Qt::black);
        mask.setColorAt(1, right ? Qt::transparent : Qt::black);
        fade_->setOpacityMask(mask);
    }

    QGraphicsOpacityEffect* fade_;
};

// The round send button: cream and full size when there is something to
// send, faint and at 0.92 otherwise; it springs between the two.
class SendButton : public PressableButton {
public:
    SendButton(QWidget* parent, const quillaro::Clock* clock) : PressableButton(0.88, 0, parent, clock) {
        setObjectName(QStringLiteral("send"));
        setToolTip(QStringLiteral("Send (⏎)"));
        setAccessibleName(QStringLiteral("Send"));
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
        ready_.set(0);
        setEnabled(false);
    }
    void setReady(bool ready) {
        if (ready == isEnabled()) return;
        setEnabled(ready);
        animator().animate(ready_, ready ? 1 : 0, ChatMotion::sendReady());
    }

protected:
    void paintContent(QPainter& p, double) override {
        const double ready = ready_.value(now());
        const double shown = std::clamp(ready, 0.0, 1.0);
        const QRectF box(rect());
        const double scale = 0.92 + 0.08 * ready;
        p.translate(box.center());
        p.scale(scale, scale);
        p.translate(-box.center());
        p.setPen(Qt::NoPen);
        p.setBrush(mixColors(QColor(255, 255, 255, 18), Palette::cream(), shown));
        p.drawEllipse(box);
        IconSet::paint(p, QStringLiteral("arrow.up"), box, 11, mixColors(Palette::muted(), Qt::black, shown), QFont::Bold);
    }

private:
    AnimatedValue ready_;
};

// The input box: a click anywhere on it, its edge too, asks the field to
// take the keyboard, which brings its window forward first (a panel shown
// without taking the keyboard would not pass the keys on otherwise).
class InputBox : public QWidget {
public:
    InputBox(QWidget* parent, WrappingField*& field) : QWidget(parent), field_(field) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (field_) field_->setFocusRequest(++focusRequests_);
        event->accept();
    }

private:
    WrappingField*& field_;
    int focusRequests_ = 0;
};

}  // namespace

ComposerView::ComposerView(std::unique_ptr<ComposerState> state, Parts parts, QWidget* parent)
    : QWidget(parent),
      state_(std::move(state)),
      parts_(std::move(parts)),
      scheduler_(parts_.scheduler ? *parts_.scheduler : QtScheduler::shared()),
      gate_(parts_.gate ? *parts_.gate : MotionGate::shared()),
      animator_(this, parts_.clock) {
    setObjectName(QStringLiteral("composer"));
    setAcceptDrops(parts_.attachments != nullptr);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* chipScroll = new ChipRow(this);
    chips_ = new QWidget;
    chipRow_ = new QHBoxLayout(chips_);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(6);
    chipScroll->setWidget(chips_);
    chips_->setAutoFillBackground(false);
    chipsHolder_ = chipScroll;
    column->addWidget(chipScroll);

    if (parts_.thumbnails) {
        strip_ = new AttachmentStrip(*parts_.thumbnails, this);
        strip_->setRemovable(true);
        connect(strip_, &AttachmentStrip::removeRequested, this, [this](const QString& path) {
            state_->detach(path);
            refresh();
        });
        connect(strip_, &AttachmentStrip::settled, this, [this] { refresh(); });
        connect(strip_, &AttachmentStrip::activated, this, [this](const QString& path) {
            if (parts_.showFile) parts_.showFile(path);
        });
        column->addWidget(strip_);
    }

    inputBox_ = new InputBox(this, field_);
    inputBox_->setObjectName(QStringLiteral("inputBox"));
    auto* box = new QHBoxLayout(inputBox_);
    box->setContentsMargins(12, 4, 4, 4);
    box->setSpacing(8);
    if (parts_.attachments) {
        auto* attach = new IconButton(QStringLiteral("paperclip"),
                                      QStringLiteral("Add images, PDFs or any files (or drag them here)"), false, inputBox_);
        attach->setObjectName(QStringLiteral("attach"));
        connect(attach, &QAbstractButton::clicked, this, [this] {
            QStringList picked;
            const auto pick = [&] {
                picked = pickAttachments(*parts_.attachments, session_.projectPath.value_or(QString()), this);
            };
            if (parts_.whileDialog) parts_.whileDialog(pick);
            else pick();
            state_->attach(picked);
            refresh();
        });
        box->addWidget(attach, 0, Qt::AlignBottom);
    }
    field_ = new WrappingField({}, inputBox_);
    field_->setObjectName(QStringLiteral("replyField"));
    field_->setFontSize(12.5);
    field_->setMaxLines(6);
    field_->setTextColor(Palette::text());
    field_->setPlaceholderColor(QColor(255, 255, 255, 82));
    field_->setBoundText(state_->text());
    if (parts_.clipboard)
        field_->setPaste([this](Clipboard::Selection selection) {
            parts_.clipboard->read(selection, field_, [this](const ClipboardContents& contents) {
                // Text as typed; files copied in a file manager as their paths.
                QStringList paths;
                for (const QUrl& file : contents.files) paths << file.toLocalFile();
                const QString text = contents.text.isEmpty() ? paths.join(u'\n') : contents.text;
                if (text.isEmpty()) return;
                field_->insertPlainText(text);
                field_->ensureCursorVisible();
            });
        });
    // The field is as tall as its text, up to its six lines, and eases to
    // each new height.
    connect(field_, &WrappingField::contentHeightChanged, this, [this](double height) {
        if (field_->isVisible()) animator_.animate(fieldHeight_, std::ceil(height), ChatMotion::fieldHeight());
        else animator_.set(fieldHeight_, std::ceil(height));
        field_->setFixedHeight(int(std::lround(fieldHeight())));
    });
    connect(&animator_, &Animator::frame, this, [this] { field_->setFixedHeight(int(std::lround(fieldHeight()))); });
    // One line to begin with: the first measure finds the same, so the field
    // does not ease in from another height as the page first shows.
    animator_.set(fieldHeight_, std::ceil(QFontMetricsF(field_->font()).lineSpacing()));
    field_->setFixedHeight(int(std::lround(fieldHeight())));
    field_->measure();
    connect(field_, &WrappingField::focusChanged, this, &ComposerView::focusChanged);
    connect(field_, &WrappingField::boundTextChanged, this, [this](const QString& text) {
        state_->setText(text);
        refresh();
    });
    connect(field_, &WrappingField::submitted, this, [this] {
        if (state_->submit()) field_->setBoundText(state_->text());
        refresh();
    });
    // The field has a little room above and below its lines.
    auto* fieldRoom = new QVBoxLayout;
    fieldRoom->setContentsMargins(0, 5, 0, 6);
    fieldRoom->addWidget(field_);
    box->addLayout(fieldRoom, 1);
    // A reply refused after it left (a chat that is over, whose agent's tool
    // could not take it) comes back into this box, text and files.
    connect(&state_->drafts(), &DraftStore::givenBack, this, [this](const QString& key, const QString& message) {
        if (!state_->takeBack(key, message)) return;
        field_->setBoundText(state_->text());
        refresh();
    });
    send_ = new SendButton(inputBox_, parts_.clock);
    connect(send_, &QAbstractButton::clicked, this, [this] {
        if (state_->send()) field_->setBoundText(state_->text());
        refresh();
    });
    box->addWidget(send_, 0, Qt::AlignBottom);
    column->addWidget(inputBox_);
    refresh();
}

ComposerView::~ComposerView() { scheduler_.cancel(pulseBack_); }


double ComposerView::boxScale() const { return 1 + 0.018 * pulse_.value(animator_.now()); }

void ComposerView::focusChanged(bool focused) {
    animator_.animate(typing_, focused ? 1 : 0, ChatMotion::typing());
    if (!focused || gate_.reduceMotion()) return;
    // A small swell of the box and all it holds as it takes the keyboard,
    // then back; the children are drawn through a picture only meanwhile.
    if (!inputBox_->graphicsEffect())
        inputBox_->setGraphicsEffect(new LookEffect(
            [this] {
                ChatMotion::Look look;
                look.scale = boxScale();
                return look;
            },
            inputBox_));
    animator_.animate(pulse_, 1, ChatMotion::pulseIn());
    scheduler_.cancel(pulseBack_);
    pulseBack_ = scheduler_.after(ChatMotion::pulseHold, [this] {
        animator_.animate(pulse_, 0, ChatMotion::pulseOut());
        // Back at rest, the box draws its children directly again.
        pulseBack_ = scheduler_.after(ChatMotion::pulseOut().duration(), [this] {
            pulseBack_ = 0;
            inputBox_->setGraphicsEffect(nullptr);
        });
    });
}

void ComposerView::setChat(const Session& session, ContinuePlan plan, const QStringList& quickReplies) {
    session_ = session;
    plan_ = plan;
    if (quickReplies != quickReplies_) rebuildChips(quickReplies);
    refresh();
}

void ComposerView::rebuildChips(const QStringList& replies) {
    quickReplies_ = replies;
    while (QLayoutItem* item = chipRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Keyed by position: two replies may read the same.
    for (qsizetype i = 0; i < replies.size(); ++i) {
        auto* chip = new Chip(replies[i], chips_);
        connect(chip, &QAbstractButton::clicked, this, [this, i] {
            if (i < quickReplies_.size()) state_->sendQuickReply(quickReplies_[i]);
            refresh();
        });
        chipRow_->addWidget(chip);
        chip->show();  // counted in the row's width below at once
    }
    chipRow_->addStretch();
    // As wide as its chips at least, so the row scrolls rather than squeezing
    // them, also when the replies change while the page is up.
    chips_->setMinimumWidth(chipRow_->minimumSize().width());
}

void ComposerView::refresh() {
    chipsHolder_->setVisible(!quickReplies_.isEmpty() && ComposerState::showsQuickReplies(session_, plan_));
    field_->setPlaceholder(ComposerState::placeholder(session_, plan_, dropTargeted_));
    static_cast<SendButton*>(send_)->setReady(state_->canSend());
    if (strip_) {
        strip_->setFiles(state_->files());
        // Shown while the last file removed is still on its way out.
        strip_->setVisible(!state_->files().isEmpty() || strip_->leaving());
    }
    update();
}

void ComposerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double typing = std::clamp(typingAmount(), 0.0, 1.0);
    const QRectF outer(inputBox_->geometry());
    const double scale = boxScale();
    p.translate(outer.center());
    p.scale(scale, scale);
    p.translate(-outer.center());
    constexpr double radius = 18;
    // A glow of the chat's colour around the box while typing, outside it only:
    // the box's own fill is faint and would show it through. It spreads into
    // the padding the swollen box leaves, so the composer's edges never cut it.
    if (typing > 0) {
        const double across = std::min(outer.left(), width() - outer.right()) / scale - outer.width() * (scale - 1) / 2 / scale;
        const double down = std::min(outer.top(), height() - outer.bottom()) / scale - outer.height() * (scale - 1) / 2 / scale;
        // A point short of the edge, so the outer ring's soft rim stays in too.
        const int spread = std::clamp(int(std::floor(std::min(across, down) - 1)), 0, 8);
        QPainterPath around;
        around.addRect(outer.adjusted(-10, -10, 10, 10));
        const QPainterPath inside = continuousRoundedRect(outer, radius);
        p.save();
        p.setClipPath(around.subtracted(inside));
        for (int i = spread; i > 0; --i) {
            QColor glow = session_.tint;
            glow.setAlphaF(float(0.28 * typing / 8));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawPath(continuousRoundedRect(outer.adjusted(-i, -i, i, i), radius + i));
        }
        p.restore();
    }
    const double line = dropTargeted_ ? 1.8 : 1 + 0.8 * typing;
    const QRectF box = outer.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QColor tint = session_.tint;
    tint.setAlphaF(0.9f);
    const QColor border = dropTargeted_ ? Palette::blue() : mixColors(QColor(255, 255, 255, 20), tint, typing);
    p.setBrush(QColor(255, 255, 255, int(std::lround(255 * (0.05 + 0.04 * typing)))));
    p.setPen(QPen(border, line));
    p.drawPath(continuousRoundedRect(box, radius - line / 2));
}

void ComposerView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls() && !event->mimeData()->hasImage()) return;
    event->acceptProposedAction();
    dropTargeted_ = true;
    refresh();
}

void ComposerView::dragLeaveEvent(QDragLeaveEvent*) {
    dropTargeted_ = false;
    refresh();
}

void ComposerView::dropEvent(QDropEvent* event) {
    dropTargeted_ = false;
    event->acceptProposedAction();
    parts_.attachments->load(*event->mimeData(), this, [this](const Attachments::Loaded& loaded) {
        if (const QString notice = loaded.notice(); !notice.isEmpty() && parts_.flash) parts_.flash(notice);
        state_->attach(loaded.files);
        refresh();
    });
    refresh();
}

}  // namespace quillaro::app
