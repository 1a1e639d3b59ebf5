/*
 * Shows a question with its options as buttons and passes the chosen one to the caller. A click
 * goes to choose, which remembers the option only if the caller accepts it; refresh then restyles
 * the buttons and builds the footer anew from that or from the model. The options measure and
 * paint their text through the same line breaking. Their row measures them at its own width,
 * places them, and gives them that width to paint with, so all three steps must use the same
 * number.
 */
#include "app/chat/question_card.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/chat/card_parts.h"
#include "app/kit/flow_layout.h"
#include "app/kit/pressable_button.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

using namespace ChatCards;

namespace {

constexpr double kInsetX = 11;
constexpr double kInsetY = 6;
constexpr int kMostLines = 2;

QFont optionFont() { return uiFont(11.5, QFont::Medium); }

// One option on a capsule: blue when it is the answer, dimmed when it cannot
// answer. Its text wraps onto two lines at most within the width it is
// given, and is cut after the second.
class OptionButton : public PressableButton {
public:
    OptionButton(const QString& text, QWidget* parent) : PressableButton(0.97, 0, parent) {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    // Changes only the colours. Whether the button takes clicks is set apart from this, by
    // refresh.
    void setLook(bool chosen, bool live) {
        chosen_ = chosen;
        live_ = live;
        update();
    }
    // The size the option takes when it may be at most `most` wide.
    QSizeF sizeFor(double most) const {
        const QStringList shown = lines(most);
        const QFontMetricsF metrics(optionFont());
        double widest = 0;
        for (const QString& line : shown) widest = std::max(widest, metrics.horizontalAdvance(line));
        return {std::ceil(widest + 2 * kInsetX), std::ceil(shown.size() * metrics.lineSpacing() + 2 * kInsetY)};
    }
    // Lays the text out for the room it was given.
    void setMost(double most) {
        // No updateGeometry here: the row sets the button's geometry itself, right after this
        // call.
        most_ = most;
        update();
    }
    QSize sizeHint() const override { return sizeFor(most_).toSize(); }

protected:
    void paintContent(QPainter& p, double) override {
        const QRectF box(rect());
        p.setPen(Qt::NoPen);
        // The answer is blue even when the question can no longer be answered; `live_` matters
        // only for the other options.
        p.setBrush(chosen_ ? Palette::blue() : QColor(255, 255, 255, live_ ? 23 : 10));
        const double radius = std::min(box.height(), box.width()) / 2;
        p.drawPath(continuousRoundedRect(box, radius));
        p.setFont(optionFont());
        p.setPen(chosen_ ? QColor(Qt::black) : withAlpha(Palette::text(), live_ ? 1.0 : 0.6));
        const QFontMetricsF metrics(optionFont());
        double y = kInsetY;
        for (const QString& line : lines(most_)) {
            p.drawText(QRectF(kInsetX, y, box.width() - 2 * kInsetX + 1, metrics.lineSpacing()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += metrics.lineSpacing();
        }
    }

private:
    // The text as it is drawn: wrapped at word boundaries to the room there
    // is, two lines at most, the second cut with an ellipsis when more follows.
    QStringList lines(double most) const {
        const QFontMetricsF metrics(optionFont());
        // At least 1, so that a width smaller than the two insets still gives the layout a
        // positive width.
        const double room = std::max(1.0, most - 2 * kInsetX);
        QTextLayout layout(text(), optionFont());
        QTextOption option;
        // Words stay whole where they fit, but one longer than the room is broken inside instead
        // of running out of the capsule.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            // On the last line allowed, everything still left is taken, not just what the layout
            // put there. elidedText returns it whole if it fits and cuts it with an ellipsis if
            // not, so the loop can stop.
            if (lines.size() == kMostLines - 1) {
                lines << metrics.elidedText(text().mid(line.textStart()).simplified(), Qt::ElideRight, room);
                break;
            }
            lines << text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // At least one line comes back, so an option without text still has the height of one
        // line.
        if (lines.isEmpty()) lines << QString();
        return lines;
    }

    bool chosen_ = false;
    bool live_ = true;
    // Practically no limit, so an option keeps its text on one line until the row gives it a
    // width.
    double most_ = 1e6;
};

// The options in rows that wrap, as FlowLayout arranges them, each option
// at most as wide as the row.
class OptionFlow : public QWidget {
public:
    static constexpr double spacing = 6;

    explicit OptionFlow(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The row only keeps the pointer. The option must be made as its child, which lets Qt delete
    // it and makes the positions set in resizeEvent relative to the row.
    void add(OptionButton* option) {
        options_.push_back(option);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Measured exactly as resizeEvent does for the same width, so the height asked for holds
        // the rows that will be placed.
        return int(std::ceil(FlowLayout::sizeThatFits(width, sizes(width), spacing).height()));
    }
    QSize sizeHint() const override {
        const QSizeF natural = FlowLayout::sizeThatFits(std::nullopt, sizes(1e6), spacing);
        return {int(std::ceil(natural.width())), int(std::ceil(natural.height()))};
    }
    // Lets the layout make the row narrower than its natural width; the options then wrap onto
    // more rows instead of widening the card.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const auto fitted = sizes(width());
        for (const FlowLayout::Row& row : FlowLayout::arrange(width(), fitted, spacing)) {
            double x = 0;
            for (int index : row.items) {
                OptionButton* option = options_[size_t(index)];
                // Must be the width the sizes were measured with. With another one, the option
                // would break its text differently from the size it is given next.
                option->setMost(width());
                option->setGeometry(QRectF(QPointF(x, row.y), fitted[size_t(index)]).toRect());
                // Options 100 and 80 wide in one row start at 0 and 106, and a third would start
                // at 192.
                x += fitted[size_t(index)].width() + spacing;
            }
        }
    }

private:
    std::vector<QSizeF> sizes(double most) const {
        std::vector<QSizeF> sizes;
        for (const OptionButton* option : options_) sizes.push_back(option->sizeFor(most));
        return sizes;
    }

    std::vector<OptionButton*> options_;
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
    // The title's own width is ignored, so a long one cannot widen the card. It takes whatever the
    // time leaves.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title, 1);
    header->addWidget(label(model_.time, uiFont(9.5), Palette::muted(), this));
    column->addLayout(header);

    auto* text = label(QString::fromStdString(model_.question.text), uiFont(13, QFont::DemiBold), Palette::text(), this, true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);

    if (!model_.question.options.empty()) {
        auto* flow = new OptionFlow(this);
        flow->setObjectName(QStringLiteral("questionOptions"));
        for (const std::string& option : model_.question.options) {
            auto* button = new OptionButton(QString::fromStdString(option), flow);
            // The answer sent is the button's full text, even where the capsule shows it cut.
            connect(button, &QAbstractButton::clicked, this, [this, button] { choose(button->text()); });
            options_.push_back(button);
            flow->add(button);
        }
        column->addWidget(flow);
    }
    // Sets looks, enabled state and footer at once for a question that comes in already answered
    // or that cannot be answered here.
    refresh();
}

void QuestionCard::choose(const QString& option) {
    if (!model_.canAnswer || sent_) return;
    // If the caller turns the answer down, `sent_` stays empty and the options remain open for
    // another try. Once accepted, it blocks every later choice on this card.
    if (answer_(option)) sent_ = option;
    refresh();
}

void QuestionCard::refresh() {
    // An answer sent from this card comes before the one in the model, so it shows at once without
    // a new model.
    const std::optional<QString> chosen = sent_ ? sent_ : model_.answered;
    for (QAbstractButton* button : options_) {
        // The cast holds because the constructor puts nothing but OptionButtons in `options_`.
        // With no answer the comparison is false for every option; two options with the same text
        // would light up together.
        static_cast<OptionButton*>(button)->setLook(chosen == button->text(), model_.canAnswer);
        button->setEnabled(model_.canAnswer && !sent_);
    }
    // The footer is built anew each time. Deleting it takes its labels along and removes it from
    // the column, and the pointer is cleared because an open, unanswered question gets no new one.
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
    // Added last, so it always stands below the options.
    if (footer_) layout()->addWidget(footer_);
}

void QuestionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the pen's width, which keeps the whole border inside the widget instead of
    // clipping its outer half.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(withAlpha(Palette::blue(), 0.07));
    p.setPen(QPen(withAlpha(Palette::blue(), 0.25), 1));
    p.drawPath(continuousRoundedRect(box, 14));
}

}  // namespace quillaro::app
