#include "app/chat/composer_view.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/fonts.h"
#include "app/kit/icon_button.h"
#include "app/kit/icon_set.h"
#include "app/kit/pressable_button.h"
#include "app/kit/wrapping_field.h"
#include "app/mascot/palette.h"
#include "app/shell/attachment_picker.h"
#include "app/shell/attachment_strip.h"
#include "app/shell/attachments.h"

using namespace quillaro::app;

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
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        QColor ink = Palette::text();
        ink.setAlphaF(float(0.8 + 0.2 * hover));
        p.setPen(ink);
        p.setFont(uiFont(11, QFont::Medium));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

// The round send button: cream when there is something to send.
class SendButton : public PressableButton {
public:
    explicit SendButton(QWidget* parent) : PressableButton(0.88, 0, parent) {
        setObjectName(QStringLiteral("send"));
        setToolTip(QStringLiteral("Send (⏎)"));
        setAccessibleName(QStringLiteral("Send"));
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintContent(QPainter& p, double) override {
        const bool on = isEnabled();
        const QRectF box(rect());
        if (!on) {
            p.translate(box.center());
            p.scale(0.92, 0.92);
            p.translate(-box.center());
        }
        p.setPen(Qt::NoPen);
        p.setBrush(on ? Palette::cream() : QColor(255, 255, 255, 18));
        p.drawEllipse(box);
        IconSet::paint(p, QStringLiteral("arrow.up"), box, 11, on ? QColor(Qt::black) : Palette::muted(), QFont::Bold);
    }
};

}  // namespace

ComposerView::ComposerView(std::unique_ptr<ComposerState> state, Parts parts, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), parts_(std::move(parts)) {
    setObjectName(QStringLiteral("composer"));
    setAcceptDrops(parts_.attachments != nullptr);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);

    // The chips scroll sideways when they are wider than the page.
    auto* chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(24);
    chipScroll->viewport()->setAutoFillBackground(false);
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
        column->addWidget(strip_);
    }

    inputBox_ = new QWidget(this);
    auto* box = new QHBoxLayout(inputBox_);
    box->setContentsMargins(10, 6, 6, 6);
    box->setSpacing(8);
    if (parts_.attachments) {
        auto* attach = new IconButton(QStringLiteral("paperclip"), QStringLiteral("Attach files"), false, inputBox_);
        attach->setObjectName(QStringLiteral("attach"));
        connect(attach, &QAbstractButton::clicked, this, [this] {
            state_->attach(pickAttachments(*parts_.attachments, this));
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
    // The field is as tall as its text, up to its six lines.
    connect(field_, &WrappingField::contentHeightChanged, this,
            [this](double height) { field_->setFixedHeight(int(std::ceil(height))); });
    field_->setFixedHeight(24);
    field_->measure();
    connect(field_, &WrappingField::boundTextChanged, this, [this](const QString& text) {
        state_->setText(text);
        refresh();
    });
    connect(field_, &WrappingField::submitted, this, [this] {
        if (state_->submit()) field_->setBoundText(state_->text());
        refresh();
    });
    box->addWidget(field_, 1);
    send_ = new SendButton(inputBox_);
    connect(send_, &QAbstractButton::clicked, this, [this] {
        if (state_->send()) field_->setBoundText(state_->text());
        refresh();
    });
    box->addWidget(send_, 0, Qt::AlignBottom);
    column->addWidget(inputBox_);
    refresh();
}

ComposerView::~ComposerView() = default;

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
    }
    chipRow_->addStretch();
}

void ComposerView::refresh() {
    chipsHolder_->setVisible(!quickReplies_.isEmpty() && ComposerState::showsQuickReplies(session_, plan_));
    field_->setPlaceholder(ComposerState::placeholder(session_, plan_, dropTargeted_));
    send_->setEnabled(state_->canSend());
    if (strip_) {
        strip_->setFiles(state_->files());
        strip_->setVisible(!state_->files().isEmpty());
    }
    update();
}

void ComposerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(inputBox_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(QColor(255, 255, 255, 13));
    p.setPen(dropTargeted_ ? QPen(Palette::blue(), 1.8) : QPen(QColor(255, 255, 255, 26), 1));
    p.drawRoundedRect(box, 14, 14);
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
    parts_.attachments->load(*event->mimeData(), this, [this](QStringList files) {
        if (files.isEmpty() && parts_.flash)
            parts_.flash(QStringLiteral("Couldn't attach that · save it as a file, then drop the file"));
        state_->attach(files);
        refresh();
    });
    refresh();
}
