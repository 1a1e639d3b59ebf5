#include "app/chat/question_card.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/chat/card_parts.h"
#include "app/kit/fonts.h"
#include "app/mascot/palette.h"

using namespace ChatCards;

namespace {

// One option on a capsule: blue when it is the answer, dimmed when it cannot answer.
class OptionButton : public QAbstractButton {
public:
    OptionButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    void setLook(bool chosen, bool live) {
        chosen_ = chosen;
        live_ = live;
        update();
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(uiFont(11.5, QFont::Medium));
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 22)), int(std::ceil(metrics.height() + 12))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(chosen_ ? Palette::blue() : QColor(255, 255, 255, live_ ? 23 : 10));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(uiFont(11.5, QFont::Medium));
        p.setPen(chosen_ ? QColor(Qt::black) : withAlpha(Palette::text(), live_ ? 1.0 : 0.6));
        const QRectF inner = box.adjusted(11, 0, -11, 0);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, inner.width()));
    }

private:
    bool chosen_ = false;
    bool live_ = true;
};

}  // namespace

QuestionCard::QuestionCard(Model model, std::function<bool(const QString&)> answer, std::function<void()> openApp,
                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)), answer_(std::move(answer)), openApp_(std::move(openApp)) {
    setObjectName(QStringLiteral("questionCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new Symbol(QStringLiteral("questionmark.bubble.fill"), 10.5, Palette::blue(), this));
    auto* title = label(model_.title, uiFont(10.5, QFont::DemiBold), Palette::blue(), this);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title, 1);
    header->addWidget(label(model_.time, uiFont(9.5), Palette::muted(), this));
    column->addLayout(header);

    auto* text = label(QString::fromStdString(model_.question.text), uiFont(13, QFont::DemiBold), Palette::text(), this, true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);

    for (const std::string& option : model_.question.options) {
        auto* button = new OptionButton(QString::fromStdString(option), this);
        connect(button, &QAbstractButton::clicked, this, [this, button] { choose(button->text()); });
        options_.push_back(button);
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    refresh();
}

void QuestionCard::choose(const QString& option) {
    if (!model_.canAnswer || sent_) return;
    if (answer_(option)) sent_ = option;
    refresh();
}

void QuestionCard::refresh() {
    const std::optional<QString> chosen = sent_ ? sent_ : model_.answered;
    for (QAbstractButton* button : options_) {
        static_cast<OptionButton*>(button)->setLook(chosen == button->text(), model_.canAnswer);
        button->setEnabled(model_.canAnswer && !sent_);
    }
    delete footer_;
    footer_ = nullptr;
    if (chosen) {
        footer_ = new QWidget(this);
        auto* row = new QHBoxLayout(footer_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(new Symbol(QStringLiteral("checkmark"), 10.5, Palette::green(), footer_));
        auto* said = label(QStringLiteral("You answered: ") + *chosen, uiFont(10.5, QFont::Medium), Palette::green(), footer_, true);
        said->setObjectName(QStringLiteral("answered"));
        row->addWidget(said, 1);
    } else if (!model_.canAnswer) {
        footer_ = new QWidget(this);
        auto* row = new QHBoxLayout(footer_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(label(QStringLiteral("Answer it in %1.").arg(model_.agent), uiFont(10.5), Palette::muted(), footer_));
        auto* open = new QPushButton(QStringLiteral("Open %1").arg(model_.agent), footer_);
        open->setFlat(true);
        open->setFont(uiFont(10.5, QFont::DemiBold));
        open->setCursor(Qt::PointingHandCursor);
        open->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }").arg(Palette::blue().name()));
        connect(open, &QPushButton::clicked, this, [this] { openApp_(); });
        row->addWidget(open);
        row->addStretch();
    }
    if (footer_) layout()->addWidget(footer_);
}

void QuestionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(withAlpha(Palette::blue(), 0.07));
    p.setPen(QPen(withAlpha(Palette::blue(), 0.25), 1));
    p.drawRoundedRect(box, 14, 14);
}
