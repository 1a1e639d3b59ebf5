/*
 * Draws a chat as a scrolling column and keeps the view at its newest end. setChat stores the
 * session, builds the rows and calls rebuild, which works out the keys that show, starts the fades
 * out and in, makes or reuses the views and puts them in the column. Rows, open steps and blocks
 * are known by string keys, which is how a rebuild tells what stayed. Clicks on a group or a long
 * message change state_ and ask for a rebuild on the next turn. The scroll bar handlers,
 * scrollToBottom and onFrame share the flags that say who moves the view.
 */
#include "app/chat/chat_thread.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>

#include "app/attachments/attachments.h"
#include "app/chat/card_parts.h"
#include "app/chat/chat_motion.h"
#include "app/chat/chat_rows.h"
#include "app/chat/copy_chip.h"
#include "app/chat/ended_notice.h"
#include "app/chat/ended_notice_texts.h"
#include "app/kit/fitted_label.h"
#include "app/chat/message_text.h"
#include "app/chat/permission_card.h"
#include "app/chat/question_card.h"
#include "app/kit/agent_face.h"
#include "app/kit/attachment_strip.h"
#include "app/kit/confirm_pill.h"
#include "app/kit/empty_state.h"
#include "app/kit/icon_set.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/store/command_display.h"

namespace quillaro::app {

using namespace ChatCards;
namespace Rules = quillaro::app::ThreadRules;

namespace {

// The prefix keeps a row's key apart from the steps key of the same id and from the block names,
// which share views_ and shownKeys_.
QString rowName(const quillaro::UUID& id) { return QStringLiteral("row:") + QString::fromStdString(id.uuidString()); }

QColor toneColor(NoteTone tone) {
    switch (tone) {
        case NoteTone::neutral: return Palette::muted();
        case NoteTone::amber: return Palette::amber();
        case NoteTone::green: return Palette::green();
        case NoteTone::red: return Palette::red();
    }
    return Palette::muted();
}

// A rounded plate behind a bubble or a group; a bubble has one corner
// tighter than the others, the one next to who said it.
class Plate : public QWidget {
public:
    Plate(QColor fill, QColor border, double radius, QWidget* parent)
        : QWidget(parent), fill_(fill), border_(border), radii_{radius, radius, radius, radius} {}
    // Radii in the order top-left, top-right, bottom-right, bottom-left.
    void setCorner(int corner, double radius) { radii_[size_t(corner)] = radius; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(fill_);
        p.setPen(border_.isValid() && border_.alpha() ? QPen(border_, 1) : Qt::NoPen);
        // A 1 px pen is centred on the path, so the path is pulled in by half a pixel to keep the
        // border inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const auto [tl, tr, br, bl] = radii_;
        const QPainterPath path = continuousRoundedRect(r, CornerRadii{tl, tr, br, bl});
        p.drawPath(path);
    }

private:
    QColor fill_;
    QColor border_;
    std::array<double, 4> radii_;
};

constexpr int kTopLeft = 0;
constexpr int kBottomRight = 2;

// The faces beside agent messages are drawn once and never move.
MotionGate& stillFaces() {
    // Made at the first call and not deleted, so a pointer to the gate stays valid for as long as
    // faces exist.
    static MotionGate* gate = [] {
        auto* still = new MotionGate([](const QWidget&) { return false; }, 200);
        still->setReduceMotion(true);
        return still;
    }();
    return *gate;
}

// The face beside an agent's message: asleep-ish while it works (the
// working indicator has the watching face).
SessionStatus rowFace(SessionStatus status) {
    // lookOf stores this same result, so a change between working and idle does not by itself
    // alter an agent row's look, and its view is kept.
    return status == SessionStatus::working ? SessionStatus::idle : status;
}

// A row that is a button: its children draw it; it only takes the click.
class RowButton : public QAbstractButton {
public:
    explicit RowButton(QWidget* parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so the class needs this empty body to be
    // created at all.
    void paintEvent(QPaintEvent*) override {}
};

// Three dots in a wave while the agent works, at most 24 frames a second;
// at rest under reduce motion, and no frames while the gate holds or the
// dots are hidden.
class WorkingDots : public QWidget {
public:
    WorkingDots(QColor tint, MotionGate& gate, const quillaro::Clock* clock, QWidget* parent)
        : QWidget(parent), tint_(tint), gate_(gate), animator_(this, clock, 1000 / 24) {
        setObjectName(QStringLiteral("workingDots"));
        setFixedSize(52, 30);
        follow();
        connect(&gate_, &MotionGate::reduceMotionChanged, this, [this] { follow(); });
        connect(&gate_, &MotionGate::movingChanged, this, [this] { follow(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(tint_, 0.13));
        p.drawPath(continuousCapsule(QRectF(rect())));
        const double t = animator_.now();
        for (int i = 0; i < 3; ++i) {
            // Each dot lags the one before by 0.7 rad and rises only in the positive half.
            const double lift = gate_.reduceMotion() ? 0 : std::max(0.0, std::sin(6 * t - 0.7 * i));
            p.setBrush(withAlpha(tint_, 0.55 + 0.45 * lift));
            // The three 6 px dots start at x 13, 23 and 33 and end at 39, leaving 13 px on both
            // sides of the 52 px width. At full lift a dot rises from y 12 to y 9.
            p.drawEllipse(QRectF(13 + 10 * i, height() / 2.0 - 3 - 3 * lift, 6, 6));
        }
    }

private:
    void follow() {
        animator_.setSteady(!gate_.paused());
        update();
    }

    QColor tint_;
    MotionGate& gate_;
    Animator animator_;
};

// The kinds of a group's steps, each in a small circle, overlapping.
class KindIcons : public QWidget {
public:
    static constexpr int side = 18;
    static constexpr int overlap = 4;

    KindIcons(QStringList symbols, QWidget* parent) : QWidget(parent) {
        for (int i = 0; i < symbols.size(); ++i) {
            auto* circle = new KindCircle(symbols[i], this);
            circle->move(i * (side - overlap), 0);
        }
        // Each circle adds 14 px and the last keeps its full 18: three symbols need 3 * 14 + 4 =
        // 46 px. No symbols give width 0, not the 4 px the formula would leave.
        setFixedSize(symbols.isEmpty() ? 0 : int(symbols.size()) * (side - overlap) + overlap, side);
    }

private:
    class KindCircle : public QWidget {
    public:
        KindCircle(QString symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) { setFixedSize(side, side); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Palette::surface());
            p.setPen(QPen(QColor(255, 255, 255, 26), 1));  // white at 0.1
            p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
            const double glyph = IconSet::side(8.5);
            IconSet::paint(p, symbol_, QRectF((side - glyph) / 2, (side - glyph) / 2, glyph, glyph), 8.5, Palette::muted(),
                           QFont::DemiBold);
        }

    private:
        QString symbol_;
    };
};

QString blockKey(const char* name) { return QString::fromLatin1(name); }
// leaveOldKeys picks out open steps by this prefix, so the two must change together.
QString stepsKey(const quillaro::UUID& id) { return QStringLiteral("steps:") + QString::fromStdString(id.uuidString()); }

}  // namespace

// options is moved into options_, so the initialisers after it read the member, not the parameter.
// entrances_ and leaving_ run on the thread's animator, which also drives the scrolling, the
// chevrons and the receipt's bounce, so they all follow one clock.
ChatThread::ChatThread(Actions actions, Options options, QWidget* parent)
    : QScrollArea(parent),
      actions_(std::move(actions)),
      options_(std::move(options)),
      scheduler_(options_.scheduler ? *options_.scheduler : QtScheduler::shared()),
      gate_(options_.gate ? options_.gate : &MotionGate::shared()),
      animator_(viewport(), options_.clock),
      entrances_(animator_),
      leaving_(animator_),
      copied_(std::make_unique<CopyMarker>(scheduler_)) {
    setObjectName(QStringLiteral("chatThread"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden bars still hold the value and range, and the code below reads and sets the scroll
    // position through them.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    connect(&animator_, &Animator::frame, this, &ChatThread::onFrame);
    // Content that grows keeps the newest part in view; a scroll under way
    // follows the new end.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (scrollRunning_) {
            if (max != scroll_.target()) animator_.animate(scroll_, max, ChatMotion::scroll());
        } else if (keepFromBottom_) {
            // Wait for the taller content: a swap of contents passes through an empty range.
            if (max > *keepFromBottom_) {
                // keepFromBottom_ holds the old maximum, taken at value 0. When it grows from 800
                // to 2000 the view goes to 1200, the height added above, so the rows on screen
                // stay put. Clearing it lets the next page load.
                verticalScrollBar()->setValue(max - *keepFromBottom_);
                keepFromBottom_.reset();
            }
        } else if (pinnedToBottom_) {
            verticalScrollBar()->setValue(max);
        }
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The scroll's own setValue calls land here too; they must neither unpin the view nor load
        // older rows.
        if (scrollRunning_) return;
        // Up to 2 px short still counts as the end, so a view that stops just above it goes on
        // following new content.
        pinnedToBottom_ = value >= verticalScrollBar()->maximum() - 2;
        if (keepFromBottom_) return;  // older rows are coming in
        // A maximum of 0 means that the content fits the view, where value 0 is no sign of
        // scrolling up. The load waits a turn so the column is not rebuilt inside the scroll bar's
        // own signal.
        if (value == 0 && verticalScrollBar()->maximum() > 0 && shownRows_ < rows_.size())
            onNextTurn([this] { showEarlierRows(); });
    });
}

ChatThread::~ChatThread() = default;

QSize ChatThread::sizeHint() const { return QAbstractScrollArea::sizeHint(); }

bool ChatThread::reduceMotion() const { return gate_->reduceMotion(); }

// Runs a task from the scheduler instead of the present call. The tasks capture this, so the
// QPointer check is what keeps one from running after the thread has been deleted.
void ChatThread::onNextTurn(std::function<void()> task) {
    scheduler_.after(0, [self = QPointer<ChatThread>(this), task = std::move(task)] {
        if (self) task();
    });
}

// Takes over a new state of the chat. What it compares, the last row's id and the status, is read
// before the members are overwritten, and rows_ is built before rebuild, which draws from it.
void ChatThread::setChat(const Session& session, std::optional<Notice> receipt, ContinuePlan plan, bool saved, bool live) {
    const bool first = !built_;
    const std::optional<quillaro::UUID> lastBefore =
        rows_.empty() ? std::nullopt : std::optional<quillaro::UUID>(rows_.back().id);
    const bool statusChanged = session.status != session_.status;
    session_ = session;
    receipt_ = std::move(receipt);
    plan_ = plan;
    saved_ = saved;
    live_ = live;
    rows_ = ChatRows::build(session_.timeline);
    rebuild();
    const std::optional<quillaro::UUID> lastNow =
        rows_.empty() ? std::nullopt : std::optional<quillaro::UUID>(rows_.back().id);
    // The first chat jumps to its end; later ones glide there only for a new last row or status. A
    // step added to the last group keeps that row's id, so it starts no scroll, and the range
    // handler alone keeps a pinned view at the end.
    if (first) scrollToBottom(false);
    else if (lastNow != lastBefore || statusChanged) scrollToBottom(true);
}

void ChatThread::scrollToBottom(bool animated) {
    pinnedToBottom_ = true;
    if (!animated) {
        // After the first layout.
        onNextTurn([this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); });
        return;
    }
    // From where the view stands to the end; the end moves on as the new
    // content is laid out (rangeChanged retargets).
    scroll_.set(verticalScrollBar()->value());
    scrollRunning_ = true;
    // The maximum may still be that of the old layout, which can make the move zero long. The flag
    // stops onFrame from ending the scroll before the range handler has had a turn to set the new
    // end.
    awaitingLayout_ = true;
    animator_.animate(scroll_, verticalScrollBar()->maximum(), ChatMotion::scroll());
    onNextTurn([this] {
        awaitingLayout_ = false;
        // Nothing to travel (the end did not move): done at once.
        if (scrollRunning_ && !scroll_.moving(animator_.now())) onFrame();
    });
}

void ChatThread::onFrame() {
    const double now = animator_.now();
    if (scrollRunning_) {
        verticalScrollBar()->setValue(int(std::lround(scroll_.value(now))));
        if (!scroll_.moving(now) && !awaitingLayout_) {
            scrollRunning_ = false;
            // Worked out afresh because valueChanged was ignored for the length of the scroll.
            pinnedToBottom_ = verticalScrollBar()->value() >= verticalScrollBar()->maximum() - 2;
        }
    }
    entrances_.settle();
    leaving_.settle();
}

// Starts the way out for views whose key no longer shows. It reads views_ as the last rebuild left
// it, so it must run before viewsInOrder replaces the map and placeInColumn deletes the old views.
void ChatThread::leaveOldKeys(const std::vector<std::pair<QString, Animation>>& shown) {
    if (!built_ || reduceMotion()) return;
    std::set<QString> keys;
    for (const auto& [key, animation] : shown) keys.insert(key);
    // Rows, the permission card, the ended notice and a group's steps go the
    // way they came; the receipt and the working indicator go at once.
    using ChatMotion::Transition;
    for (const auto& [key, view] : views_) {
        if (keys.contains(key) || !view || key == blockKey("receipt") || key == blockKey("working")) continue;
        if (key == blockKey("permission")) leaving_.leave(view, content_, Transition::fadeScaleBottom, ChatMotion::appear());
        else if (key == blockKey("ended")) leaving_.leave(view, content_, Transition::fadeFromBottom, ChatMotion::appear(), 40);
        else if (key.startsWith(QStringLiteral("steps:"))) leaving_.leave(view, content_, Transition::fade, Motion::move);
        else leaving_.leave(view, content_, Transition::fade, ChatMotion::appear());
    }
}

// Starts an entrance for keys that were not there last time. The first build only records its
// keys, so a chat just opened shows its rows in place.
void ChatThread::enterNewKeys(const std::vector<std::pair<QString, Animation>>& shown) {
    std::set<QString> keys;
    for (const auto& [key, animation] : shown) {
        keys.insert(key);
        if (built_ && !reduceMotion() && !shownKeys_.contains(key)) entrances_.start(key, animation);
    }
    shownKeys_ = std::move(keys);
}

// Checks again what the scroll handler checked, since a turn has passed: the view may have moved,
// or an earlier request may still wait for its taller content.
void ChatThread::showEarlierRows() {
    if (keepFromBottom_ || shownRows_ >= rows_.size() || verticalScrollBar()->value() != 0) return;
    // At value 0 the distance to the end is the whole maximum. Until the range handler clears it,
    // this also blocks another page.
    keepFromBottom_ = verticalScrollBar()->maximum();
    shownRows_ += rowsPerPage;
    rebuild();
}

// Brings the column in line with the chat and state_. The order matters: bounceReceipt and
// leaveOldKeys need the keys and views of the last rebuild, enterNewKeys replaces the keys and
// starts the entrances that viewsInOrder then dresses, and placeInColumn comes last because it
// deletes the views that are no longer in the order.
void ChatThread::rebuild() {
    makeContent();
    // Movements that ended while the thread was hidden (no frame told) end here.
    entrances_.settle();
    leaving_.settle();
    const Rules::Foot foot = Rules::foot(session_, plan_, saved_, receipt_.has_value(), !rows_.empty(), live_);
    const auto keys = keysShown(foot);
    if (foot.receipt && !shownKeys_.contains(blockKey("receipt")) && !reduceMotion()) bounceReceipt();
    leaveOldKeys(keys);
    enterNewKeys(keys);
    // The stall warning's pill outlives its row; it goes with the warning.
    if (stallStop_) {
        // Moved out of the old indicator, which placeInColumn is about to delete along with its
        // children; workingIndicator takes the pill into the new one.
        if (foot.working && foot.stallStop) stallStop_->setParent(content_);
        else delete stallStop_.data();
    }
    placeInColumn(viewsInOrder(foot));
    built_ = true;
}

void ChatThread::makeContent() {
    // The content stays and only its rows change, so the scroll position
    // is never reset by a swap of contents.
    if (content_) return;
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("chatThreadContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(14, 14, 14, 10);
    column_->setSpacing(14);
    // setWidget takes ownership of the content and turns its autoFillBackground on, so the flag
    // can be cleared only afterwards.
    setWidget(content_);
    content_->setAutoFillBackground(false);  // the thread sits on its page's surface
}

std::vector<std::pair<QString, Animation>> ChatThread::keysShown(const Rules::Foot& foot) const {
    // What shows now, by key: the rows (built or not, so older rows brought
    // in by scrolling up do not fade in), the blocks and the open groups' steps.
    std::vector<std::pair<QString, Animation>> keys;
    for (const ChatRow& row : rows_) keys.emplace_back(rowName(row.id), ChatMotion::appear());
    for (const auto& [on, name] : {std::pair{foot.emptyState, "empty"}, {foot.receipt, "receipt"}, {foot.permission, "permission"},
                                   {foot.working, "working"}, {foot.ended, "ended"}, {!live_, "past"}})
        if (on) keys.emplace_back(blockKey(name), ChatMotion::appear());
    // An open group adds a second key beside its row's, so its steps can fade by themselves while
    // the row stays. rows_.back() exists here because the loop has a row.
    for (const ChatRow& row : rows_)
        if (const auto* group = row.as<ChatRow::Activity>();
            group && Rules::group(row.id, group->events.size(), row.id == rows_.back().id, session_.status, state_).open)
            keys.emplace_back(stepsKey(row.id), Motion::move);
    return keys;
}

void ChatThread::bounceReceipt() {
    // The symbol bounces once as the receipt comes in, not when its text changes.
    receiptBounce_.set(1);
    // The way down is delayed by 0.12 s, the length of the way up, so the scale goes from 1 to
    // 1.25 and only then springs back to 1.
    animator_.animate(receiptBounce_, ChatMotion::bounceScale, ChatMotion::bounceUp());
    animator_.animate(receiptBounce_, 1, ChatMotion::bounceDown());
}

// Makes or reuses the views of what shows and refills views_ and looks_ for the next rebuild. Rows
// are reused when their look is equal; the blocks around them are made new each time. New views
// are children of content_ but are not in the layout until placeInColumn.
std::vector<QWidget*> ChatThread::viewsInOrder(const Rules::Foot& foot) {
    const auto old = std::move(views_);
    auto oldLooks = std::move(looks_);
    views_.clear();
    looks_.clear();

    // The views in their new order: a row whose look stays keeps its view.
    using ChatMotion::Transition;
    std::vector<QWidget*> order;
    auto add = [this, &order](QWidget* view, const QString& key, Transition transition) {
        order.push_back(view);
        views_[key] = view;
        // A notice moving in from the bottom starts below the thread's end.
        entrances_.dress(key, view, transition, transition == Transition::fadeFromBottom ? 40 : 0);
    };
    if (foot.emptyState) add(emptyState(), blockKey("empty"), Transition::fade);
    // Starts at the newest shownRows_ rows: with 100 rows and 40 to show, the first is row 60. The
    // comparison keeps the unsigned subtraction from wrapping when there are fewer.
    const size_t first = rows_.size() > shownRows_ ? rows_.size() - shownRows_ : 0;
    for (size_t i = first; i < rows_.size(); ++i) {
        const QString key = rowName(rows_[i].id);
        RowLook look = lookOf(i);
        const auto was = old.find(key);
        const auto wasLook = oldLooks.find(key);
        if (was != old.end() && was->second && wasLook != oldLooks.end() && wasLook->second == look) {
            // Unchanged: the same view, with its open steps.
            order.push_back(was->second);
            views_[key] = was->second;
            // The reused row still contains its steps widget, so that key is carried over too;
            // without it leaveOldKeys would not find the steps when the group closes.
            if (const auto steps = old.find(stepsKey(rows_[i].id)); steps != old.end() && steps->second)
                views_[steps->first] = steps->second;
        } else {
            QWidget* view = rowView(i);
            view->setObjectName(key);
            add(view, key, Transition::fade);
        }
        looks_.emplace(key, std::move(look));
    }
    if (foot.receipt) {
        auto* receipt = new Receipt(receipt_->text, receipt_->tone, content_);
        // The receipt is a new widget after each rebuild but reads the thread's own value, so a
        // rebuild in mid-bounce goes on from where it was.
        receipt->setSymbolScale([this] { return receiptBounce_.value(animator_.now()); });
        add(receipt, blockKey("receipt"), Transition::fade);
    }
    // The command is read without a test, so foot.permission must imply that the session has one.
    // An unset allowArmed counts as false.
    if (foot.permission)
        add(new PermissionCard(session_, *session_.command, options_.home, actions_.allowArmed && actions_.allowArmed(),
                               options_.requestKeys, [this](bool allow) { actions_.decide(allow); }, content_),
            blockKey("permission"), Transition::fadeScaleBottom);
    if (foot.working) add(workingIndicator(foot), blockKey("working"), Transition::fade);
    if (foot.ended)
        add(new EndedNotice(session_, plan_, saved_, [this] { actions_.openApp(); }, [this] { actions_.connect(); }, content_),
            blockKey("ended"), Transition::fadeFromBottom);
    if (!live_) add(pastNotice(), blockKey("past"), Transition::fade);
    return order;
}

void ChatThread::placeInColumn(const std::vector<QWidget*>& order) {
    // The layout keeps the items of the views that stay (and what they
    // measured); the others go, and the new ones are put in their places.
    const std::set<QWidget*> staying(order.begin(), order.end());
    // From the end backwards, so that taking an item out does not shift those still to be looked
    // at. The stretch of the last rebuild has no widget, so it goes here as well.
    for (int i = column_->count() - 1; i >= 0; --i) {
        QWidget* view = column_->itemAt(i)->widget();
        if (view && staying.contains(view)) continue;
        delete column_->takeAt(i);
        delete view;
    }
    // After step i the first i + 1 places are right. With A, C in the column and A, B, C wanted, B
    // is inserted at 1, and C is then found at 2 and left alone.
    for (size_t i = 0; i < order.size(); ++i) {
        const QLayoutItem* at = column_->itemAt(int(i));
        if (at && at->widget() == order[i]) continue;
        // takeAt hands over the layout item only; deleting it leaves the widget alive to be
        // inserted again.
        if (const int was = column_->indexOf(order[i]); was >= 0) delete column_->takeAt(was);
        column_->insertWidget(int(i), order[i]);
    }
    // Takes up the spare height, so a short thread stays at the top of the view.
    column_->addStretch();
}

// Gathers what a row's view is drawn from. viewsInOrder keeps a view while this compares equal, so
// anything new that a row's view shows must be added here, or the view goes stale.
ChatThread::RowLook ChatThread::lookOf(size_t index) const {
    const ChatRow& row = rows_[index];
    RowLook look{row, session_.tint.rgba(), session_.agent};
    if (row.as<ChatRow::Agent>()) {
        look.face = rowFace(session_.status);
        look.longOpen = state_.longOpen.contains(row.id);
    } else if (const auto* group = row.as<ChatRow::Activity>()) {
        look.group = Rules::group(row.id, group->events.size(), row.id == rows_.back().id, session_.status, state_);
    } else if (row.as<ChatRow::Question>()) {
        look.question = Rules::question(rows_, index, session_.replyHeld);
    }
    return look;
}

// Tests the kinds in turn. The last line reads a Question without a test, so a new alternative of
// content needs its own branch before it.
QWidget* ChatThread::rowView(size_t index) {
    const ChatRow& row = rows_[index];
    if (const auto* user = row.as<ChatRow::User>()) return userBubble(row, *user);
    if (const auto* agent = row.as<ChatRow::Agent>()) return agentBubble(row, *agent);
    if (const auto* group = row.as<ChatRow::Activity>()) return activity(row, *group);
    if (const auto* n = row.as<ChatRow::Note>()) return note(*n);
    return question(index, *row.as<ChatRow::Question>());
}

// Files and typed words are split first because each has its own view: a message of files alone
// gets no bubble and no copy chip.
QWidget* ChatThread::userBubble(const ChatRow& row, const ChatRow::User& user) {
    const Attachments::Parts parts = Attachments::split(user.text);
    auto* holder = new QWidget(content_);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(56, 0, 0, 0);
    line->addStretch();
    auto* stack = new QVBoxLayout;
    stack->setSpacing(4);
    if (!parts.files.isEmpty()) {
        // Pictures only through the strip, which draws regular files of the
        // attachments folder and a plain chip for anything else.
        if (options_.thumbnails) {
            const bool one = parts.files.size() == 1;
            auto* strip = new AttachmentStrip(*options_.thumbnails, holder, options_.clock, gate_);
            strip->setItemSize(one ? 120 : 64);
            strip->setFit(one);
            strip->setWrap(true);
            strip->setMaximumWidth(270);
            strip->setFiles(parts.files);
            connect(strip, &AttachmentStrip::activated, this, [this](const QString& path) {
                if (actions_.showFile) actions_.showFile(path);
            });
            stack->addWidget(strip);
        } else {
            stack->addWidget(label(QStringLiteral("📎 ") + QStringList(parts.files).join(u'\n'), uiFont(11), Palette::muted(),
                                   holder, true),
                             0, Qt::AlignRight);
        }
    }
    if (!parts.text.isEmpty()) {
        auto* bubble = new Plate(QColor(255, 255, 255, 28), QColor(), 16, holder);  // white at 0.11
        bubble->setCorner(kBottomRight, 5);
        auto* inside = new QVBoxLayout(bubble);
        inside->setContentsMargins(12, 8, 12, 8);
        auto* text = new MessageText(parts.text, bubble);
        addCopyMenu(text, parts.text, row.id, *copied_);
        inside->addWidget(text);
        // The bubble gets the menu as well as its text, as its margins of 12 and 8 px lie outside
        // the text widget.
        addCopyMenu(bubble, parts.text, row.id, *copied_);
        // No alignment of its own: the row gives the stack its width, and
        // the bubble's height is asked at that same width, so no line is cut.
        stack->addWidget(bubble);
    }
    auto* meta = new QHBoxLayout;
    meta->setSpacing(8);
    meta->addStretch();
    // The typed words are what is copied; files only with the text that lists them.
    if (!parts.text.isEmpty()) meta->addWidget(new CopyChip(parts.text, row.id, *copied_, holder, options_.clock));
    meta->addWidget(label(user.time, uiFont(9.5), Palette::muted(), holder));
    stack->addLayout(meta);
    line->addLayout(stack);
    holder->setAccessibleName(QStringLiteral("You: ") + user.text);
    return holder;
}

QWidget* ChatThread::agentBubble(const ChatRow& row, const ChatRow::Agent& agent) {
    auto* holder = new QWidget(content_);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 24, 0);
    line->setSpacing(8);
    line->addWidget(new AgentFace(session_.tint, rowFace(session_.status), 28, {options_.clock, &stillFaces()}, holder), 0,
                    Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    line->addLayout(column, 1);
    auto* bubble = new Plate(withAlpha(session_.tint, 0.13), withAlpha(session_.tint, 0.22), 16, holder);
    bubble->setObjectName(QStringLiteral("agentBubble"));
    bubble->setCorner(kTopLeft, 5);
    auto* stack = new QVBoxLayout(bubble);
    stack->setContentsMargins(12, 9, 12, 9);
    stack->setSpacing(6);
    // As wide as its longest line, up to the column's width.
    column->addWidget(bubble, 0, Qt::AlignLeft);
    auto* text = new MessageText(agent.text, bubble, 2);
    addCopyMenu(text, agent.text, row.id, *copied_);
    const bool isLong = Rules::isLong(agent.text);
    const bool open = state_.longOpen.contains(row.id);
    text->setLineLimit(isLong && !open ? Rules::foldedLines : 0);
    stack->addWidget(text);
    if (isLong) {
        auto* more = new QPushButton(open ? QStringLiteral("Show less") : QStringLiteral("Show more"), bubble);
        more->setObjectName(QStringLiteral("showMore"));
        more->setFlat(true);
        more->setFont(uiFont(11, QFont::DemiBold));
        more->setCursor(Qt::PointingHandCursor);
        more->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; text-align: left; }")
                                .arg(session_.tint.name()));
        // The id is captured by value: row is a reference into rows_, which setChat replaces while
        // the button may still exist.
        connect(more, &QPushButton::clicked, this, [this, id = row.id] {
            toggle(state_.longOpen, id);
        });
        stack->addWidget(more, 0, Qt::AlignLeft);
    }
    auto* meta = new QHBoxLayout;
    meta->setSpacing(8);
    meta->addWidget(label(displayName(session_.agent) + QStringLiteral(" · ") + agent.time, uiFont(9.5), Palette::muted(), holder));
    meta->addWidget(new CopyChip(agent.text, row.id, *copied_, holder, options_.clock));
    meta->addStretch();
    column->addLayout(meta);
    holder->setAccessibleName(displayName(session_.agent) + QStringLiteral(": ") + agent.text);
    return holder;
}

QWidget* ChatThread::activity(const ChatRow& row, const ChatRow::Activity& group) {
    const bool isLast = !rows_.empty() && rows_.back().id == row.id;
    // The same arguments as in lookOf and keysShown, so the view, its look and the steps key agree
    // on whether the group is open.
    const Rules::Group shown = Rules::group(row.id, group.events.size(), isLast, session_.status, state_);
    // In line with the text of the agent's messages (28 px face and 8 px gap).
    auto* holder = new QWidget(content_);
    auto* inset = new QHBoxLayout(holder);
    inset->setContentsMargins(36, 0, 0, 0);
    auto* plate = new Plate(QColor(255, 255, 255, 11), QColor(255, 255, 255, 15), 12, holder);  // 0.045 and 0.06
    inset->addWidget(plate);
    auto* column = new QVBoxLayout(plate);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString summary = ChatRows::summary(group.events);
    column->addWidget(groupHeader(row, group, summary, shown.open, plate));
    if (shown.open) column->addWidget(groupSteps(row, group, shown, plate));
    holder->setAccessibleName(summary);
    return holder;
}

QWidget* ChatThread::groupHeader(const ChatRow& row, const ChatRow::Activity& group, const QString& summary, bool open,
                                 QWidget* plate) {
    auto* header = new RowButton(plate);
    header->setObjectName(QStringLiteral("groupHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 0, 10, 0);
    headerRow->setSpacing(7);
    headerRow->addWidget(new KindIcons(Rules::groupSymbols(group.events), header));
    headerRow->addWidget(label(summary, uiFont(11, QFont::Medium), withAlpha(Palette::text(), 0.75), header), 1);
    headerRow->addSpacing(4);
    auto* chevron = new Symbol(QStringLiteral("chevron.right"), 8.5, Palette::muted(), header, QFont::Bold);
    // The chevron turns as the group opens or closes.
    AnimatedValue& turn = chevrons_.try_emplace(row.id, open ? 90 : 0).first->second;
    // A group seen for the first time starts at its resting angle and does not turn. Later a
    // rebuilt header finds the old angle in chevrons_ and turns from there, for example from 0 to
    // 90.
    if (turn.target() != (open ? 90 : 0)) {
        if (reduceMotion()) turn.set(open ? 90 : 0);
        else animator_.animate(turn, open ? 90 : 0, Motion::move);
    }
    // Holds a reference to the entry in chevrons_, so the entry must keep its address for as long
    // as the header can be drawn.
    chevron->setRotation([this, &turn] { return turn.value(animator_.now()); });
    headerRow->addWidget(chevron);
    header->setFixedHeight(30);
    header->setAccessibleName(summary);
    connect(header, &QPushButton::clicked, this, [this, id = row.id] { toggle(state_.expanded, id); });
    return header;
}

QWidget* ChatThread::groupSteps(const ChatRow& row, const ChatRow::Activity& group, const Rules::Group& shown,
                                QWidget* plate) {
    auto* steps = new QWidget(plate);
    steps->setObjectName(QStringLiteral("groupSteps"));
    entrances_.dress(stepsKey(row.id), steps, ChatMotion::Transition::fade);
    views_[stepsKey(row.id)] = steps;
    auto* list = new QVBoxLayout(steps);
    list->setContentsMargins(12, 2, 12, shown.hidden > 0 ? 4 : 10);
    list->setSpacing(5);
    // Events are stored oldest first and listed newest first: with 10 events and 4 shown, the
    // indexes are 9, 8, 7 and 6. shown.shown must not exceed the number of events, or the unsigned
    // index wraps.
    for (size_t i = 0; i < shown.shown; ++i) list->addLayout(stepLine(group.events[group.events.size() - 1 - i], steps));
    if (shown.hidden > 0) {
        auto* earlier = new QPushButton(Rules::showEarlierText(shown.hidden), steps);
        earlier->setObjectName(QStringLiteral("showEarlier"));
        earlier->setFlat(true);
        earlier->setFont(uiFont(10.5, QFont::DemiBold));
        earlier->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; text-align: left; }")
                                   .arg(session_.tint.name()));
        connect(earlier, &QPushButton::clicked, this, [this, id = row.id] {
            state_.showAll.insert(id);
            // Erased first so that toggle is sure to insert: the id ends up in the set whether or
            // not it was there before, and toggle asks for the rebuild.
            state_.expanded.erase(id);
            toggle(state_.expanded, id);
        });
        list->addWidget(earlier, 0, Qt::AlignLeft);
    }
    return steps;
}

// Returns a layout without a parent; the addLayout call in groupSteps gives it one. The widgets
// belong to steps from the start.
QLayout* ChatThread::stepLine(const TimelineEvent& step, QWidget* steps) {
    auto* line = new QHBoxLayout;
    line->setSpacing(7);
    auto* symbol = new Symbol(Rules::stepSymbol(step.kind), 9, Palette::muted(), steps);
    line->addWidget(symbol, 0, Qt::AlignTop);
    // Fills the symbol up to 14 px, so headlines line up under one another: a symbol 11 px wide is
    // followed by 3 px more.
    line->addSpacing(14 - symbol->width());
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* headline = new FittedLabel(markedCommandsIn(Rules::stepHeadline(step)), uiFont(11),
                                     withAlpha(Palette::text(), 0.85), FittedLabel::Fit::lines, 2, steps);
    headline->setObjectName(QStringLiteral("stepHeadline"));
    text->addWidget(headline);
    if (const auto detail = Rules::stepDetail(step)) {
        // Cut at its start, so a path keeps its file's name.
        auto* second = new FittedLabel(*detail, monoFont(10), Palette::muted(), FittedLabel::Fit::headCut, 1, steps);
        second->setObjectName(QStringLiteral("stepDetail"));
        text->addWidget(second);
    }
    line->addLayout(text, 1);
    line->addSpacing(4);
    line->addWidget(label(step.time, uiFont(9.5), Palette::muted(), steps), 0, Qt::AlignTop);
    return line;
}

QWidget* ChatThread::note(const ChatRow::Note& n) {
    // A capsule in the tone's colour, centred in the thread.
    auto* holder = new QWidget(content_);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    const QColor color = toneColor(n.tone);
    auto* capsule = new Capsule(withAlpha(color, 0.1), holder);
    capsule->setObjectName(QStringLiteral("noteCapsule"));
    auto* line = new QHBoxLayout(capsule);
    line->setContentsMargins(10, 5, 10, 5);
    line->setSpacing(6);
    line->addWidget(new Symbol(n.symbol, 9.5, color, capsule, QFont::DemiBold));
    line->addWidget(new FittedLabel(markedCommandsIn(n.text), uiFont(10.5, QFont::Medium), color,
                                    FittedLabel::Fit::lines, 2, capsule),
                    1);
    line->addWidget(label(n.time, uiFont(9.5), withAlpha(color, 0.7), capsule));
    centre->addWidget(capsule, 0, Qt::AlignHCenter);
    holder->setAccessibleName(n.text);
    return holder;
}

QWidget* ChatThread::question(size_t index, const ChatRow::Question& q) {
    // lookOf asks for the same state, so the card is made anew when it becomes answered or can no
    // longer be answered.
    const Rules::QuestionState state = Rules::question(rows_, index, session_.replyHeld);
    return new QuestionCard({displayName(session_.agent), q.title, q.question, q.time, state.canAnswer, state.answered},
                            [this](const QString& text) { return actions_.answer(text); },
                            [this] { actions_.openApp(); }, content_);
}

// Has two forms: a face with moving dots, or the stall warning with, where the foot asks for it, a
// pill to stop. The line is made anew on each rebuild, but the pill is held in stallStop_ and
// carried from one to the next.
QWidget* ChatThread::workingIndicator(const Rules::Foot& foot) {
    auto* holder = new QWidget(content_);
    holder->setObjectName(QStringLiteral("working"));
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // A watching face while it works, a sleepy one once it has gone quiet.
    line->addWidget(new AgentFace(session_.tint, foot.stalled ? SessionStatus::idle : SessionStatus::working, 28,
                                  {nullptr, gate_}, holder));
    if (!foot.stalled) {
        line->addWidget(new WorkingDots(session_.tint, *gate_, options_.clock, holder));
        line->addWidget(label(Rules::workingText(session_.agent), uiFont(10.5), Palette::muted(), holder));
    } else {
        // As wide as its words where the row has room; wrapped only where it has not.
        auto* warning = new FittedLabel(Rules::stallText(session_.quietSeconds), uiFont(11), Palette::muted(),
                                        FittedLabel::Fit::lines, 3, holder);
        warning->setObjectName(QStringLiteral("stallWarning"));
        line->addWidget(warning);
        if (foot.stallStop) {
            // One pill for as long as the warning shows, so a refresh of the
            // chat never disarms it between the two clicks.
            if (!stallStop_)
                stallStop_ = new ConfirmPill({QStringLiteral("stop.fill"), QStringLiteral("Stop"), QStringLiteral("Stop it?"),
                                              Palette::red(), QStringLiteral("Stop it so it stops using tokens"), false},
                                             [this] { actions_.stop(); }, holder, options_.scheduler, options_.clock);
            stallStop_->setParent(holder);
            line->addWidget(stallStop_);
            // setParent hides a widget, so it has to be shown again after each move.
            stallStop_->show();
        }
    }
    line->addStretch();
    return holder;
}

QWidget* ChatThread::pastNotice() {
    auto* notice = new EmptyState(EndedNoticeTexts::gone(), content_);
    notice->setObjectName(QStringLiteral("pastNotice"));
    return notice;
}

QWidget* ChatThread::emptyState() {
    auto* holder = new QWidget(content_);
    holder->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 70, 0, 0);
    column->setSpacing(8);
    // Uses the thread's gate, not stillFaces, so this face may move, unlike those beside messages.
    column->addWidget(new AgentFace(session_.tint, SessionStatus::idle, 54, {nullptr, gate_}, holder), 0, Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("Nothing here yet"), uiFont(12.5, QFont::DemiBold), Palette::text(), holder), 0,
                      Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("Messages and work show up as the chat goes."), uiFont(11), Palette::muted(), holder),
                      0, Qt::AlignHCenter);
    return holder;
}

void ChatThread::toggle(std::set<quillaro::UUID>& set, const quillaro::UUID& id) {
    // erase returns the number removed, so 0 means that the id was absent and is put in. The set
    // changes at once; the views follow with the rebuild.
    if (!set.erase(id)) set.insert(id);
    // Rebuilt on the next turn: the button that asked is still on the stack.
    onNextTurn([this] { rebuild(); });
}

}  // namespace quillaro::app
