/*
 * Builds a chat's page once, then keeps redrawing it from the store. The constructor reads the
 * chat, creates the bar, thread, ended notice and composer, and only then connects the store,
 * notice and confirm signals, so a redraw finds its widgets in place. A redraw starts from
 * record(), which sorts the chat into live, past or gone; showRecord() picks the visible parts
 * from that, and updateBar() and updateUsage() fill the bar. Stop, End and Remove alter no state
 * here: they call the controls with the chat's id, and a change in the store comes back as a
 * redraw.
 */
#include "app/chat/session_detail.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "app/chat/card_parts.h"
#include "app/chat/chat_rows.h"
#include "app/chat/chat_thread.h"
#include "app/chat/composer_view.h"
#include "app/chat/copy_chip.h"
#include "app/chat/ended_notice_texts.h"
#include "app/kit/fitted_label.h"
#include "app/kit/confirm_pill.h"
#include "app/kit/empty_state.h"
#include "app/kit/header_grab.h"
#include "app/kit/icon_button.h"
#include "app/kit/status_label.h"
#include "app/kit/usage_meter.h"
#include "app/kit/usage_style.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/mascot/mascot.h"
#include "app/mascot/status_mood.h"
#include "app/store/allow_confirm.h"
#include "app/store/app_store.h"
#include "app/store/draft_store.h"
#include "app/store/notice_board.h"

namespace quillaro::app {

namespace {

// The top bar takes the presses its labels let through, so a drag that
// starts on a title keeps reaching it (and the window dragger watching it).
// In a chat's window a grab bar sits centred over its top edge.
class TopBar : public QWidget {
public:
    TopBar(QWidget* parent, bool grabBar) : QWidget(parent) {
        // Without a grab bar grab_ stays null, which resizeEvent() checks before moving it.
        if (!grabBar) return;
        grab_ = new ChatCards::Capsule(QColor(255, 255, 255, 56), this);  // white at 0.22
        grab_->setObjectName(QStringLiteral("grabBar"));
        // The bar is only drawn: presses on it fall through to the TopBar, which takes them like
        // presses anywhere else on it.
        grab_->setAttribute(Qt::WA_TransparentForMouseEvents);
        grab_->resize(34, 4);
    }

protected:
    // A plain QWidget ignores a press and hands it on to its parent; accepting keeps the rest of
    // the drag coming here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void resizeEvent(QResizeEvent*) override {
        // Centred by hand, as no layout holds it: in a bar 400 wide it starts at (400 - 34) / 2 =
        // 183, 4 below the top.
        if (grab_) grab_->move((width() - grab_->width()) / 2, 4);
    }

private:
    QWidget* grab_ = nullptr;
};

}  // namespace

// The initialisers follow the order the members are declared in: services_ comes first because
// gate_ and animator_ read it, and entrances_ comes last because it holds on to animator_. The
// `services` parameter has been moved from by then, so everything after reads services_.
SessionDetail::SessionDetail(ChatServices services, const quillaro::UUID& id, bool showsBack, bool standalone,
                             QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      id_(id),
      showsBack_(showsBack),
      standalone_(standalone),
      gate_(services_.gate ? *services_.gate : MotionGate::shared()),
      animator_(this, services_.clock),
      entrances_(animator_) {
    // Each animation frame lets the running entrances, such as Stop's, move on.
    connect(&animator_, &Animator::frame, this, [this] { entrances_.settle(); });
    setObjectName(QStringLiteral("sessionDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The chat is read once for the whole build: a copy of it holds its timeline.
    const Record first = record();
    buildBar(first.session);
    column->addWidget(bar_);

    // Filled by position, so the order has to match the fields of ChatThread::Actions. Connect and
    // the armed check look the chat up again when called, so they act on its state at that moment
    // and not on the one the page was built with.
    ChatThread::Actions actions{
        [this] { services_.controls.openApp(id_); },
        [this] { services_.controls.connect(record().session.agent); },
        [this] { services_.controls.stop(id_); },
        [this](bool allow) { services_.controls.decide(id_, allow); },
        [this](const QString& text) { return services_.controls.reply(id_, text); },
        [this](const QString& path) {
            // showFile may be unset, and calling an empty std::function throws.
            if (services_.controls.showFile) services_.controls.showFile(path);
        },
        [this] { return services_.confirm && services_.confirm->armed(record().session); },
    };
    // A chat's own window has no keys that answer its request.
    thread_ = new ChatThread(std::move(actions),
                             {services_.thumbnails, services_.scheduler, services_.home, services_.gate, services_.clock,
                              !standalone_},
                             this);
    column->addWidget(thread_, 1);

    // Shares the stretch of 1 with the thread. showRecord() shows exactly one of the two, and that
    // one gets the free height.
    gone_ = new EmptyState(EndedNoticeTexts::gone(), this);
    gone_->setObjectName(QStringLiteral("sessionGone"));
    column->addWidget(gone_, 1);

    hairline_ = new QWidget(this);
    hairline_->setFixedHeight(1);
    hairline_->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 20);"));
    column->addWidget(hairline_);

    const Session& s = first.session;
    // The draft's key is settled here, once for the life of the page: from the session's own key
    // when it has one, otherwise from the chat's id.
    const QString key = s.key ? DraftStore::chatKey(*s.key) : DraftStore::demoChatKey(id_.uuidString());
    composer_ = new ComposerView(std::make_unique<ComposerState>(services_.drafts, key,
                                                                 [this](const QString& message) {
                                                                     // The result goes back to the composer's state: true
                                                                     // only when the text reached the agent.
                                                                     return services_.controls.reply(id_, message);
                                                                 }),
                                 {services_.attachments, services_.thumbnails,
                                  [this](const QString& text) {
                                      if (services_.notices) services_.notices->flash({text, NoticeTone::bad, std::nullopt, 0});
                                  },
                                  services_.scheduler, services_.gate, services_.clock, services_.controls.showFile,
                                  services_.whileDialog, services_.clipboard},
                                 this);
    column->addWidget(composer_);

    // Connected last, since refresh() touches nearly all the widgets made above. With `this` as
    // the receiver, Qt drops the connections when the page is destroyed.
    connect(&services_.store, &AppStore::sessionsChanged, this, &SessionDetail::refresh);
    connect(&services_.store, &AppStore::historyChanged, this, &SessionDetail::refresh);
    // A change in usage redraws the meter alone; thread and composer don't depend on it.
    connect(&services_.store.agents(), &AgentStates::usageChanged, this, [this] { updateUsage(record()); });
    if (services_.notices) connect(services_.notices, &NoticeBoard::changed, this, &SessionDetail::refresh);
    if (services_.confirm) connect(services_.confirm, &AllowConfirm::changed, this, &SessionDetail::refresh);
    // The first fill uses the record already read, so the bar and the content start from the same
    // state of the chat.
    showRecord(first);
}

SessionDetail::~SessionDetail() = default;

// The live list is asked first, so a chat found in both counts as live. Found in neither, it comes
// back as a default Record, whose `found` is gone and whose session is empty; callers check
// `found` before they show the session.
SessionDetail::Record SessionDetail::record() const {
    if (auto s = services_.store.session(id_)) return {Found::live, *s};
    auto past = services_.store.pastSession(id_);
    if (!past) return {};
    // Kept for reading: nothing here can act on it any more.
    Session s = *past;
    // These are cleared on the copy alone; the store's own record keeps its values.
    s.command.reset();
    s.canStop = false;
    s.replyHeld = false;
    return {Found::past, s};
}

void SessionDetail::buildBar(const Session& s) {
    auto* bar = new TopBar(this, standalone_);
    bar_ = bar;
    bar_->setObjectName(QStringLiteral("sessionBar"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);

    back_ = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Back"), false, bar_);
    back_->setObjectName(QStringLiteral("back"));
    // Back belongs to the panel and Close to a chat's own window, so at most one of the two shows.
    back_->setVisible(showsBack_ && !standalone_);
    // onBack is looked up at the click, so the owner can set it after the page is built, and a
    // page without one ignores the click. Close works the same way with onClose.
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (onBack) onBack();
    });
    row->addWidget(back_);

    // The face, the title, the status line and the usage: in a chat's window
    // the handle that moves it.
    header_ = new QWidget(bar_);
    header_->setObjectName(QStringLiteral("chatHeader"));
    applyHeaderGrab(*header_, standalone_);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    face_ = new Mascot(moodOf(s.status), std::nullopt, {nullptr, services_.clock, &gate_}, header_);
    face_->setObjectName(QStringLiteral("chatFace"));
    face_->setSeed(0.4);
    face_->setSmall(true);
    face_->setRate(15);
    face_->setFixedSize(36, 36);
    headerRow->addWidget(face_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    title_ = new FittedLabel(QString(), uiFont(13, QFont::DemiBold), Palette::text(), FittedLabel::Fit::tailCut, 1, header_);
    title_->setObjectName(QStringLiteral("chatTitle"));
    // The usage meter ends the title's row: under the status, a short red
    // bar read as a spelling mark under its word.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // The title takes the spare width, so a long one is cut at its tail while the meter keeps its
    // 72.
    titleRow->addWidget(title_, 1);
    texts->addLayout(titleRow);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    status_ = new StatusLabel(s.status, {services_.clock, &gate_}, header_);
    status_->setObjectName(QStringLiteral("chatStatus"));
    statusRow->addWidget(status_);
    line_ = new FittedLabel(QString(), uiFont(10.5), Palette::muted(), FittedLabel::Fit::tailCut, 1, header_);
    line_->setObjectName(QStringLiteral("chatLine"));
    statusRow->addWidget(line_, 1);
    texts->addLayout(statusRow);
    meter_ = new UsageMeter(2.5, header_, services_.clock);
    meter_->setObjectName(QStringLiteral("chatUsage"));
    meter_->setTrack(QColor(255, 255, 255, 26));
    // Its tooltip says what it measures, so the bar takes the pointer.
    meter_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    meter_->setFixedWidth(72);
    titleRow->addWidget(meter_, 0, Qt::AlignVCenter);
    headerRow->addLayout(texts, 1);
    headerRow->addSpacing(4);
    row->addWidget(header_, 1);

    actions_ = new ChatCards::Capsule(QColor(255, 255, 255, 13), bar_);  // white at 0.05
    actions_->setObjectName(QStringLiteral("chatActions"));
    // One capsule holds all the chat's actions, so hiding actions_ takes them away together when
    // the chat is gone.
    auto* group = new QHBoxLayout(actions_);
    group->setContentsMargins(2, 2, 2, 2);
    group->setSpacing(2);
    auto* scheduler = services_.scheduler;
    // The pill runs its action only after the "Stop it?" step, and the lambda passes just the id,
    // so nothing of the session read at build time is acted on.
    stop_ = new ConfirmPill({QStringLiteral("stop.fill"), QStringLiteral("Stop"), QStringLiteral("Stop it?"), Palette::red(),
                             QStringLiteral("Stop %1 so it stops using tokens").arg(displayName(s.agent)), true},
                            [this] { services_.controls.stop(id_); }, actions_, scheduler, services_.clock);
    stop_->setObjectName(QStringLiteral("stop"));
    group->addWidget(stop_);
    end_ = new ConfirmPill({QStringLiteral("power"), QStringLiteral("End"), QStringLiteral("End it?"), Palette::muted(),
                            QStringLiteral("Turn this session off completely"), true},
                           [this] { services_.controls.end(id_); }, actions_, scheduler, services_.clock);
    end_->setObjectName(QStringLiteral("end"));
    group->addWidget(end_);
    copyChat_ = new CopyChatButton(scheduler ? *scheduler : QtScheduler::shared(), actions_);
    copyChat_->setObjectName(QStringLiteral("copyChat"));
    group->addWidget(copyChat_);
    // Remove asks first: it takes the chat and its history away. Leaving the
    // page (or closing the window) is the controller's, as it removes.
    remove_ = new ConfirmPill({QStringLiteral("trash"), QStringLiteral("Remove"), QStringLiteral("Remove?"), Palette::red(),
                               QStringLiteral("Remove this chat from Quillaro"), true},
                              [this] { services_.controls.remove(id_); }, actions_, scheduler, services_.clock);
    remove_->setObjectName(QStringLiteral("remove"));
    group->addWidget(remove_);
    open_ = new IconButton(QStringLiteral("arrow.up.forward.app"), QStringLiteral("Open session in ") + displayName(s.agent),
                           false, actions_);
    open_->setObjectName(QStringLiteral("openApp"));
    connect(open_, &QAbstractButton::clicked, this, [this] { services_.controls.openApp(id_); });
    group->addWidget(open_);
    row->addWidget(actions_);

    close_ = new IconButton(QStringLiteral("xmark"), QStringLiteral("Close"), false, bar_);
    close_->setObjectName(QStringLiteral("close"));
    close_->setVisible(standalone_);
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    row->addWidget(close_);
}

void SessionDetail::refresh() { showRecord(record()); }

// Live shows the thread and, unless a permission is asked, the composer; past shows the thread
// alone; gone shows the ended notice. The bar is updated last in all three cases.
void SessionDetail::showRecord(const Record& r) {
    const Session& s = r.session;
    const bool live = r.found == Found::live;
    thread_->setVisible(r.found != Found::gone);
    gone_->setVisible(r.found == Found::gone);
    // A gone chat has only an empty session, so no plan is asked for and the thread and composer
    // keep what they had while hidden.
    if (r.found != Found::gone) {
        const ContinuePlan plan = services_.controls.plan(s);
        std::optional<Notice> receipt;
        // The notice board is shared between chats: its current notice becomes this thread's
        // receipt only when it names this chat, and never for a past one.
        if (live && services_.notices && services_.notices->current() && services_.notices->current()->chat == id_)
            receipt = services_.notices->current();
        // `saved` is asked only for a live chat; for a past one the && stops before the call.
        thread_->setChat(s, receipt, plan, live && services_.controls.saved(id_), live);
        composer_->setChat(s, plan, services_.store.settings().quickReplies());
    }
    // Only a live chat takes a reply, and not while a permission card asks.
    const bool replies = live && s.status != SessionStatus::needsPermission;
    // Hiding the composer doesn't destroy it, so it is the same one that returns once the
    // permission is settled.
    composer_->setVisible(replies);
    hairline_->setVisible(replies);
    updateBar(r);
}

void SessionDetail::updateBar(const Record& r) {
    const Session& s = r.session;
    const bool live = r.found == Found::live;
    // A chat neither list holds has nothing to show but the way out.
    bar_->setVisible(r.found != Found::gone || standalone_);
    header_->setVisible(r.found != Found::gone);
    actions_->setVisible(r.found != Found::gone);
    if (r.found == Found::gone) return;

    // The mood is set only when it differs, since refresh() runs on every store change and most of
    // those leave the status alone.
    if (face_->mood() != moodOf(s.status)) face_->setMood(moodOf(s.status));
    face_->setTint(s.tint);
    // An untitled chat goes by its project's name.
    title_->setFullText(s.title.isEmpty() ? s.project : s.title);
    status_->setStatus(s.status);
    // The status's word stays whole beside it; the project gives way first,
    // in its own direction (a folder named right to left moves nothing
    // else), then the agent's name.
    line_->setFullText({s.project, displayName(s.agent), s.elapsed()}, QStringLiteral(" · "));
    updateUsage(r);

    // Stop needs all three: a live chat, a session that can be stopped, and an agent that is
    // working or waiting for permission. record() clears canStop for past chats too.
    const bool stops = live && s.canStop && (s.status == SessionStatus::working || s.status == SessionStatus::needsPermission);
    // Stop comes in growing from 0.8 as it fades in when the agent starts to work.
    if (stops && hadStop_ == false && !gate_.reduceMotion()) entrances_.start(QStringLiteral("stop"), ChatMotion::appear());
    if (stops) entrances_.dress(QStringLiteral("stop"), stop_, ChatMotion::Transition::pop);
    // Recorded after the comparison above, which needs the previous value.
    hadStop_ = stops;
    stop_->setVisible(stops);
    end_->setVisible(live && s.status != SessionStatus::ended);
    copyChat_->setCopyText(ChatRows::plainText(s));
    remove_->setVisible(live);
    open_->setVisible(live);
}

void SessionDetail::updateUsage(const Record& r) {
    const auto& usage = services_.store.agents().usage();
    const auto entry = usage.find(r.session.agent);
    // The order of the checks guards the lookup: `entry` is read only once it is known to exist. A
    // limit counts even at 0 percent; without one, peak5h has to reach 1, so an agent with no
    // limit and a peak of 0 shows no meter.
    const bool shows = r.found != Found::gone && entry != usage.end() &&
                       (entry->second.limitPercent.has_value() || entry->second.peak5h >= 1);
    meter_->setVisible(shows);
    if (!shows) return;
    meter_->setUsage(entry->second);
    meter_->setToolTip(UsageStyle::detail(entry->second, displayName(r.session.agent)));
}

void SessionDetail::showEvent(QShowEvent*) {
    // What the bar says of the agent is read again each time the page shows.
    services_.store.agents().refreshSignIn();
    services_.store.agents().refreshUsage();
}

void SessionDetail::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Palette::surface());
}

}  // namespace quillaro::app
