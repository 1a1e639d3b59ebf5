#include "app/popup/permission_row.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

#include "app/kit/fitted_label.h"
#include "app/look/palette.h"
#include "app/popup/permission_request.h"
#include "app/popup/spotlight_layout.h"
#include "app/store/command_display.h"

namespace quillaro::app {

namespace {

constexpr double permissionLeading = 14.4;
constexpr double handle = 28.8;  // the mascot's slot of the bar
constexpr double permissionSpacing = 10.8;
constexpr double permissionTrailing = 9;
constexpr double minGap = 5.4;
constexpr double lineGap = 0.9;
// The agent's words get at least this much of the detail line, or none.
constexpr double minQuote = 40;

using L = PermissionLayout;

}  // namespace

PermissionRow::PermissionRow(PopupModel& model, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model),
      deny_(new RequestButton(QStringLiteral("Deny"), QStringLiteral("D"), RequestButton::Style::quiet, this, clock)),
      allow_(new RequestButton(QStringLiteral("Allow"), QStringLiteral("⏎"), RequestButton::Style::allow, this, clock)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(SpotlightLayout::bar.size().toSize());
    connect(deny_, &QAbstractButton::clicked, this, [this] { model_.answer(false); });
    connect(allow_, &QAbstractButton::clicked, this, [this] { model_.allowPressed(); });
    connect(&model_, &PopupModel::changed, this, &PermissionRow::refresh);
    refresh();
}

void PermissionRow::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    deny_->setScheme(scheme);
    allow_->setScheme(scheme);
    update();
}

double PermissionRow::textLeft() const { return permissionLeading + handle + permissionSpacing; }

double PermissionRow::textRight() const { return deny_->x() - permissionSpacing - minGap; }

double PermissionRow::body() const { return height() - becauseHeight_; }

void PermissionRow::placeButtons(bool below) {
    // Beside a one-line question, centred on the bar; under a longer one, at
    // its foot; either way above the line that says why it asks.
    const double centreY = below ? body() - L::kBottomPadding - RequestButton::kHeight / 2 : body() / 2.0;
    const double allowX = width() - permissionTrailing - allow_->width();
    allow_->move(int(std::lround(allowX + model_.shake())), int(std::lround(centreY - allow_->height() / 2.0)));
    deny_->move(int(std::lround(allowX - permissionSpacing - deny_->width())), int(std::lround(centreY - deny_->height() / 2.0)));
}

void PermissionRow::refresh() {
    // Without a request the row keeps what it showed; the bar hides it.
    const auto chat = model_.permission();
    if (!chat) return;
    const PermissionRequest request(*chat);
    risky_ = request.risk.has_value();
    isCommand_ = request.isCommand;

    allow_->setTitle(model_.armed() ? QStringLiteral("Sure?") : QStringLiteral("Allow"));
    // Once something was typed over the request, D types a letter: its badge goes.
    deny_->setKeyShown(!model_.typedSinceRequest());
    allow_->setStyle(risky_ ? RequestButton::Style::danger : RequestButton::Style::allow);
    const double usual = SpotlightLayout::bar.height();
    const double barWidth = SpotlightLayout::bar.width();
    const double besideButtons =
        barWidth - permissionTrailing - allow_->width() - permissionSpacing - deny_->width() - permissionSpacing - minGap - textLeft();
    if (isCommand_) {
        note_ = request.moreNote;
        command_ = request.commandLine;
        // Across the bar its lines keep as clear of the bar's end as of the buttons beside them.
        layout_ = L::of(request.commandLine, note_, besideButtons,
                        barWidth - permissionTrailing - permissionSpacing - textLeft());
    } else {
        note_.clear();
        layout_ = L{};
        layout_.lines = {QFontMetricsF(L::titleFont()).elidedText(request.title(*chat), Qt::ElideMiddle, besideButtons)};
    }
    // Why it asks takes a line of its own, across the bar below the rest.
    because_ = request.because(*chat);
    becauseHeight_ = because_.isEmpty() ? 0 : QFontMetricsF(L::detailFont(false)).height() + L::kBottomPadding;
    const double growth = layout_.growth(usual) + becauseHeight_;
    setFixedSize(QSizeF(barWidth, usual + growth).toSize());
    placeButtons(layout_.grown);

    // What the row cannot show whole must be read before it is allowed.
    shortened_ = layout_.cut || request.cut;
    // A key pressed before the request was seen says what to press now, whole.
    const QString held = model_.heldKeyNote();
    detail_ = request.detail(*chat, model_.armed(), shortened_, model_.requestPlace()) + held;
    detailEndSize_ = !held.isEmpty() ? held.size() : request.detailEnd(model_.armed(), shortened_).size();
    quote_ = request.quote(*chat);
    const QString whole = isCommand_ ? L::kRun + isolatedCommand(request.shownCommand) + L::kAsk : request.title(*chat);
    setToolTip(shortened_ ? whole : QString());
    update();
    model_.setCommandShownCut(layout_.cut);
    model_.setBarGrowth(growth);
}

QString PermissionRow::shownTitle() const {
    return isCommand_ ? L::kRun + shownCommand() + L::kAsk : layout_.lines.value(0);
}

QString PermissionRow::shownDetail() const {
    return elidedKeepingEnd(QFontMetricsF(L::detailFont(risky_)), detail_, detailEndSize_, textRight() - textLeft());
}

void PermissionRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PermissionRow::paintEvent(QPaintEvent* event) {
    // Everything it draws lies right of the bar's face, which moves on its own:
    // a frame of the face alone leaves the texts as they were.
    if (!event->region().intersects(QRectF(textLeft() - 2, 0, width(), height()).toAlignedRect())) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF title(L::titleFont());
    const QFontMetricsF mono(L::commandFont());
    const QFontMetricsF detail(L::detailFont(risky_));
    const double left = textLeft();

    // The question, line by line; one line is centred with the detail under it.
    const double ascent = std::max(title.ascent(), isCommand_ ? mono.ascent() : 0.0);
    const double oneLineTop = (body() - (title.height() + lineGap + detail.height())) / 2;
    const double top = layout_.grown ? L::kTopPadding : oneLineTop;
    p.setPen(theme_.primaryText());
    for (int i = 0; i < layout_.lines.size(); ++i) {
        const double baseline = top + i * (layout_.grown ? L::linePitch() : 0) + (layout_.grown ? ascent : title.ascent());
        double x = left;
        auto draw = [&](const QFont& font, const QString& text) {
            p.setFont(font);
            p.drawText(QPointF(x, baseline), text);
            x += QFontMetricsF(font).horizontalAdvance(text);
        };
        if (!isCommand_) {
            draw(L::titleFont(), layout_.lines[i]);
            continue;
        }
        if (i == 0) draw(L::titleFont(), L::kRun);
        draw(L::commandFont(), paintedLine(i));
        if (i == layout_.lines.size() - 1) {
            draw(L::commandFont(), note_);
            draw(L::titleFont(), L::kAsk);
        }
    }

    // Who asks and where, whole where it can be; then the agent's own words,
    // quoted and slanted, in what room is left; below, why it asks.
    const double detailBaseline = layout_.grown
                                      ? deny_->y() + deny_->height() / 2.0 - detail.height() / 2 + detail.ascent()
                                      : oneLineTop + title.height() + lineGap + detail.ascent();
    p.setFont(L::detailFont(risky_));
    p.setPen(risky_ ? Palette::red() : theme_.secondaryText());
    const QString head = shownDetail();
    p.drawText(QPointF(left, detailBaseline), head);
    const double quoteRoom = textRight() - left - detail.horizontalAdvance(head);
    if (!quote_.isEmpty() && quoteRoom >= minQuote) {
        QFont slanted = L::detailFont(false);
        slanted.setItalic(true);
        p.setFont(slanted);
        p.drawText(QPointF(left + detail.horizontalAdvance(head), detailBaseline),
                   QFontMetricsF(slanted).elidedText(quote_, Qt::ElideRight, quoteRoom));
    }
    if (because_.isEmpty()) return;
    const QFontMetricsF plain(L::detailFont(false));
    p.setFont(L::detailFont(false));
    p.setPen(theme_.secondaryText());
    p.drawText(QPointF(left, body() + plain.ascent()),
               plain.elidedText(because_, Qt::ElideRight, width() - permissionTrailing - left));
}

}  // namespace quillaro::app
