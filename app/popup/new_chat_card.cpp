/*
 * Shows the card that starts a chat: agent chips beside a title, a sign-in row when the model
 * calls for one, a row for each folder and a last row to choose another. The model holds the
 * choices: a click only calls it, and its changed signal leads back to refresh(), which rebuilds
 * the folder rows if needed, lays everything out and repaints. The buttons' paint functions read
 * the model and the theme as they run. relayout() also leaves the height and the positions of the
 * title and note for paintEvent(), so it must run before the card is painted.
 */
#include "app/popup/new_chat_card.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/popup/card_texts.h"
#include "app/popup/popup_card_look.h"
#include "app/store/agent_words.h"
#include "core/base/home_abbreviated.h"

namespace quillaro::app {

namespace {

constexpr double newChatPadding = 10.8;
constexpr double newChatStackSpacing = 3.6;
constexpr double headerSpacing = 5.4;
constexpr double chipHeight = 21.6;
constexpr double chipPadding = 9.9;
constexpr double chipInner = 4.5;
constexpr double dot = 5.4;
constexpr double rowPadding = 7.2;
constexpr double rowSpacing = 7.2;
constexpr double rowRadius = 7.2;
constexpr double signInHeight = 27;
constexpr double pillHeight = 19.8;
constexpr double pillPadding = 9;
constexpr double folderHeight = 23.4;
constexpr double rowSymbol = 10.8;

// One chip is built for each, placed from left to right in this order.
constexpr Agent kOffered[] = {Agent::claude, Agent::codex};

QFont chipFont() { return uiFont(10.35, QFont::DemiBold); }
QFont newChatTitleFont() { return uiFont(9.45, QFont::Medium); }
QFont signInFont() { return uiFont(10.8, QFont::Medium); }
QFont pillFont() { return uiFont(9.9, QFont::DemiBold); }
QFont newChatNoteFont() { return uiFont(9.45); }
QFont folderFont() { return uiFont(11.25, QFont::Medium); }
QFont pathFont() { return uiFont(9.45); }
QFont chooseFont() { return uiFont(11.25); }

const QString kTitle = QStringLiteral("New chat · pick the project");
const QString kChoose = QStringLiteral("Choose another folder…");

void fillRounded(QPainter& p, const QRectF& rect, double radius, const QColor& color) {
    const QPainterPath shape = continuousRoundedRect(rect, radius);
    p.fillPath(shape, color);
}

// A symbol of the rows, then text from its right; returns where the text starts.
double rowSymbolAt(QPainter& p, const QRectF& rect, const QString& symbol, const QColor& color) {
    // The symbol is centred by the side IconSet gives for this size, and the text starts 14.4 plus
    // that side from the row's left edge.
    const double side = IconSet::side(rowSymbol);
    IconSet::paint(p, symbol, QRectF(rect.left() + rowPadding, rect.center().y() - side / 2, side, side), rowSymbol,
                   color);
    return rect.left() + rowPadding + side + rowSpacing;
}

}  // namespace

// The buttons are children of the card and go with it. The refresh() at the end lays out a card
// made while a new chat is already open; otherwise it returns at once and the first layout waits
// for the model's signal.
NewChatCard::NewChatCard(PopupModel& model, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model), clock_(clock), signIn_(new PopupButton(1, 0, this, clock)),
      choose_(new PopupButton(1, 0, this, clock)) {
    setAttribute(Qt::WA_TranslucentBackground);
    for (Agent agent : kOffered) {
        auto* chip = new PopupButton(1, 0, this, clock);
        const QString name = shortName(agent);
        chip->setText(name);
        chip->setAccessibleName(name);
        // Padding, dot and gap take 2 * 9.9 + 5.4 + 4.5 = 29.7 beside the name. Rounding up keeps
        // the name whole: one 35.2 wide needs 64.9 and gets 65.
        chip->setFixedSize(int(std::ceil(2 * chipPadding + dot + chipInner +
                                         QFontMetricsF(chipFont()).horizontalAdvance(name))),
                           int(std::ceil(chipHeight)));
        // The agent and name are captured by value because they outlive the loop. Whether the chip
        // is selected is asked at each painting, so a repaint is enough to move the mark to
        // another chip.
        chip->setPaint([this, agent, name](QPainter& p, const QRectF& rect, double) {
            const bool selected = model_.newAgent() == agent;
            const QRectF capsule(rect.left(), rect.top(), rect.width(), chipHeight);
            if (selected) {
                PopupCard::paintCapsule(p, capsule, theme_.controlFill());
                PopupCard::strokeCapsule(p, capsule, fadedBy(agentTint(agent), 0.8), 1.2);
            }
            p.setPen(Qt::NoPen);
            p.setBrush(agentTint(agent));
            p.drawEllipse(QRectF(capsule.left() + chipPadding, capsule.center().y() - dot / 2, dot, dot));
            p.setFont(chipFont());
            p.setPen(fadedBy(theme_.primaryText(), selected ? 1 : 0.55));
            p.drawText(QRectF(capsule.left() + chipPadding + dot + chipInner, capsule.top(), capsule.width(), chipHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, name);
        });
        connect(chip, &QAbstractButton::clicked, this, [this, agent] { model_.chooseAgent(agent); });
        agents_.push_back(chip);
    }

    signIn_->setPaint([this](QPainter& p, const QRectF& rect, double) {
        const QRectF row(rect.left(), rect.top(), rect.width(), signInHeight);
        fillRounded(p, row, rowRadius, fadedBy(Palette::amber(), 0.14));
        const double x = rowSymbolAt(p, row, QStringLiteral("person.crop.circle.badge.exclamationmark"), Palette::amber());
        const QString button = CardTexts::signInButton(model_.newAgent());
        const double pillWidth = 2 * pillPadding + QFontMetricsF(pillFont()).horizontalAdvance(button);
        // The pill is placed from the right first and the title gets what is left. In a row from 0
        // to 300 with button text 40 wide, the pill is 58 wide and starts at 234.8, and the title
        // must end at 227.6.
        const QRectF pill(row.right() - rowPadding - pillWidth, row.center().y() - pillHeight / 2, pillWidth, pillHeight);
        p.setFont(signInFont());
        p.setPen(theme_.primaryText());
        p.drawText(QRectF(x, row.top(), pill.left() - rowSpacing - x, signInHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   CardTexts::signInTitle(model_.newAgent()));
        PopupCard::paintCapsule(p, pill, theme_.controlFill());
        p.setFont(pillFont());
        p.setPen(theme_.primaryText());
        p.drawText(pill, Qt::AlignCenter, button);
    });
    connect(signIn_, &QAbstractButton::clicked, this, [this] { model_.signInNewAgent(); });

    choose_->setText(kChoose);
    choose_->setAccessibleName(kChoose);
    choose_->setPaint([this](QPainter& p, const QRectF& rect, double) {
        const double x = rowSymbolAt(p, rect, QStringLiteral("plus.circle"), theme_.secondaryText());
        p.setFont(chooseFont());
        p.setPen(fadedBy(theme_.primaryText(), 0.85));
        p.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, kChoose);
    });
    connect(choose_, &QAbstractButton::clicked, this, [this] { model_.pickFolder(); });

    connect(&model_, &PopupModel::changed, this, &NewChatCard::refresh);
    refresh();
}

void NewChatCard::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    // The paint functions look up the theme when they run, so new colours need only a repaint,
    // with no rebuilding or layout.
    for (auto* child : findChildren<PopupButton*>()) child->update();
    update();
}

// The card is inset by the margin within the widget; its height is the one the last relayout()
// found.
QRectF NewChatCard::card() const { return {PopupCard::margin, PopupCard::margin, PopupCard::width(), height_}; }

void NewChatCard::refresh() {
    // With no new chat open, the rows, their positions and the size stay as they were last laid
    // out.
    if (!model_.newChat()) return;
    const auto folders = model_.folders();
    // The rows are replaced only when the list itself differs. A change of agent or of the chosen
    // folder keeps the same widgets, and with them their hover and focus.
    if (folders != shownFolders_) {
        shownFolders_ = folders;
        for (auto* row : folders_) delete row;
        folders_.clear();
        for (size_t i = 0; i < folders.size(); ++i) {
            auto* row = new PopupButton(1, 0, this, clock_);
            // Each row keeps its index and path for life, and the index is what a click sends to
            // the model. That is why a changed list rebuilds all the rows instead of patching
            // some: a kept row could point at another folder.
            const int index = static_cast<int>(i);
            const QString folder = folders[i];
            row->setText(QFileInfo(folder).fileName());
            row->setAccessibleName(folder);
            row->setPaint([this, index, folder](QPainter& p, const QRectF& rect, double) {
                paintFolderRow(p, rect, index, folder);
            });
            connect(row, &QAbstractButton::clicked, this, [this, index] { model_.chooseFolder(index); });
            // Qt leaves a child hidden when it is added to a parent already on screen, so the row
            // must be shown explicitly.
            row->show();
            folders_.push_back(row);
        }
    }
    // Needed even when the folders are the same, since the sign-in row may have come or gone and
    // moved everything below it.
    relayout();
    for (auto* child : findChildren<PopupButton*>()) child->update();
    update();
}

// Walks down the card with a fractional `y` and rounds only when placing a widget, so rounding
// errors do not add up. Without the sign-in row the first folder starts 10.8 + 21.6 + 3.6 = 36
// below the card's top, and each later row 27 further down.
void NewChatCard::relayout() {
    const double left = PopupCard::margin + newChatPadding;
    const double width = PopupCard::width() - 2 * newChatPadding;
    double y = PopupCard::margin + newChatPadding;
    double x = left;
    for (auto* chip : agents_) {
        chip->move(int(std::lround(x)), int(std::lround(y)));
        x += chip->width() + headerSpacing;
    }
    // `x` already includes the 5.4 gap after the last chip, so the title starts 9 to the right of
    // it.
    titleX_ = x + 3.6;
    y += chipHeight + newChatStackSpacing;

    const bool signIn = model_.signInRowShown();
    signIn_->setVisible(signIn);
    // When hidden, the row and its note take no space, as `y` moves only in here.
    if (signIn) {
        signIn_->setGeometry(int(std::lround(left)), int(std::lround(y)), int(std::lround(width)), int(signInHeight));
        signIn_->setAccessibleName(CardTexts::signInButton(model_.newAgent()));
        y += signInHeight + newChatStackSpacing;
        // The note is no widget: paintEvent() draws it at this height, and the next line keeps
        // room for its text and the gaps under it.
        noteY_ = y;
        y += QFontMetricsF(newChatNoteFont()).height() + 3.6 + newChatStackSpacing;
    }
    for (auto* row : folders_) {
        row->setGeometry(int(std::lround(left)), int(std::lround(y)), int(std::lround(width)), int(std::ceil(folderHeight)));
        y += folderHeight + newChatStackSpacing;
    }
    choose_->setGeometry(int(std::lround(left)), int(std::lround(y)), int(std::lround(width)), int(std::ceil(folderHeight)));
    y += folderHeight + newChatPadding;
    // `y` started at the margin, which is taken off again to give the card's own height. Two
    // folders without the sign-in row give 36 + 2 * 27 + 23.4 + 10.8 = 124.2; the widget adds a
    // margin above and below.
    height_ = y - PopupCard::margin;
    setFixedSize(int(std::ceil(PopupCard::width() + 2 * PopupCard::margin)),
                 int(std::ceil(height_ + 2 * PopupCard::margin)));
}

// The name takes the width it needs and the path gets the rest. In a row from 0 to 300 whose text
// starts at 26.4, a name 60 wide puts the path at 93.6 with 199.2 of room.
void NewChatCard::paintFolderRow(QPainter& p, const QRectF& rect, int index, const QString& folder) const {
    const bool chosen = index == model_.folderIndex();
    if (chosen) fillRounded(p, rect, rowRadius, theme_.controlFill());
    const double x = rowSymbolAt(p, rect, chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("folder"),
                                 chosen ? Palette::green() : theme_.secondaryText());
    const QString name = QFileInfo(folder).fileName();
    const double nameWidth = QFontMetricsF(folderFont()).horizontalAdvance(name);
    p.setFont(folderFont());
    p.setPen(theme_.primaryText());
    p.drawText(QRectF(x, rect.top(), nameWidth + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    const double pathX = x + nameWidth + rowSpacing;
    const double room = rect.right() - rowPadding - pathX;
    const QString path = QString::fromStdString(homeAbbreviated(folder.toStdString(), QDir::homePath().toStdString()));
    p.setFont(pathFont());
    p.setPen(theme_.secondaryText());
    // Elided on the left, so a long path loses its beginning and keeps the folders nearest the
    // project.
    p.drawText(QRectF(pathX, rect.top(), room, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(pathFont()).elidedText(path, Qt::ElideLeft, room));
}

void NewChatCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = card();
    PopupCard::paint(p, box, PopupCard::radius, theme_, theme_.cardBorder());
    p.setFont(newChatTitleFont());
    p.setPen(theme_.secondaryText());
    // Centred in the height of the chips, which puts the title on one line with their names.
    p.drawText(QRectF(titleX_, box.top() + newChatPadding, box.right() - titleX_, chipHeight), Qt::AlignLeft | Qt::AlignVCenter,
               kTitle);
    if (model_.signInRowShown()) {
        // Only the font changes: the note keeps the secondary colour set for the title above, so a
        // pen set in between would recolour it.
        p.setFont(newChatNoteFont());
        p.drawText(QRectF(box.left() + newChatPadding + rowPadding, noteY_, box.width(), QFontMetricsF(newChatNoteFont()).height()),
                   Qt::AlignLeft | Qt::AlignTop, CardTexts::signInNote(model_.newAgent()));
    }
}

}  // namespace quillaro::app
