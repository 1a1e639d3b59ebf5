#include "app/chat/session_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/chat/card_parts.h"
#include "app/chat/chat_rows.h"
#include "app/chat/chat_thread.h"
#include "app/chat/composer_view.h"
#include "app/chat/copy_chip.h"
#include "app/kit/agent_face.h"
#include "app/kit/confirm_pill.h"
#include "app/kit/icon_button.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/store/allow_confirm.h"
#include "app/store/app_store.h"
#include "app/store/draft_store.h"
#include "app/store/notice_board.h"

using namespace quillaro::app;

namespace {

// The top bar takes the presses its labels let through, so a drag that
// starts on a title keeps reaching it (and the window dragger watching it).
class TopBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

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
    connect(&animator_, &Animator::frame, this, [this] { entrances_.settle(); });
    setObjectName(QStringLiteral("sessionDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    bar_ = new TopBar(this);
    bar_->setObjectName(QStringLiteral("sessionBar"));
    barRow_ = new QHBoxLayout(bar_);
    barRow_->setContentsMargins(14, 10, 12, 10);
    barRow_->setSpacing(6);
    column->addWidget(bar_);

    ChatThread::Actions actions{
        [this] { services_.controls.openApp(id_); },
        [this] { services_.controls.connect(current().agent); },
        [this] { services_.controls.stop(id_); },
        [this](bool allow) { services_.controls.decide(id_, allow); },
        [this](const QString& text) { return services_.controls.reply(id_, text); },
        [this] { return services_.confirm && services_.confirm->armed(current()); },
    };
    thread_ = new ChatThread(std::move(actions), {services_.thumbnails, services_.scheduler, services_.home, services_.gate, services_.clock}, this);
    column->addWidget(thread_, 1);

    hairline_ = new QWidget(this);
    hairline_->setFixedHeight(1);
    hairline_->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 20);"));
    column->addWidget(hairline_);

    const Session s = current();
    const QString key = s.key ? DraftStore::chatKey(*s.key) : QStringLiteral("chat:demo:") + QString::fromStdString(id_.uuidString());
    composer_ = new ComposerView(std::make_unique<ComposerState>(services_.drafts, key,
                                                                 [this](const QString& message) {
                                                                     return services_.controls.reply(id_, message);
                                                                 }),
                                 {services_.attachments, services_.thumbnails,
                                  [this](const QString& text) {
                                      if (services_.notices) services_.notices->flash({text, NoticeTone::bad, std::nullopt, 0});
                                  },
                                  services_.scheduler, services_.gate, services_.clock},
                                 this);
    column->addWidget(composer_);

    connect(&services_.store, &AppStore::sessionsChanged, this, &SessionDetail::refresh);
    if (services_.notices) connect(services_.notices, &NoticeBoard::changed, this, &SessionDetail::refresh);
    if (services_.confirm) connect(services_.confirm, &AllowConfirm::changed, this, &SessionDetail::refresh);
    refresh();
}

SessionDetail::~SessionDetail() = default;

Session SessionDetail::current() const {
    if (auto s = services_.store.session(id_)) return *s;
    // Gone from the live list: the last record seen, as ended.
    Session ended = last_;
    ended.id = id_;
    ended.status = SessionStatus::ended;
    ended.command.reset();
    ended.canStop = false;
    ended.replyHeld = false;
    return ended;
}

void SessionDetail::refresh() {
    const Session s = current();
    last_ = s;
    const ContinuePlan plan = services_.controls.plan(s);
    std::optional<Notice> receipt;
    if (services_.notices && services_.notices->current() && services_.notices->current()->chat == id_)
        receipt = services_.notices->current();
    thread_->setChat(s, receipt, plan, services_.controls.saved(id_));
    composer_->setChat(s, plan, services_.store.settings().quickReplies());
    const bool asks = s.status == SessionStatus::needsPermission;
    composer_->setVisible(!asks);
    hairline_->setVisible(!asks);
    rebuildBar(s);
}

void SessionDetail::rebuildBar(const Session& s) {
    const auto key = std::tuple{s.title, s.project, int(s.agent), int(s.status), s.canStop, s.tint.rgba()};
    if (copyChat_) copyChat_->setCopyText(ChatRows::plainText(s));
    if (barKey_ == key) return;
    const bool barBuilt = barKey_.has_value();
    barKey_ = key;
    while (QLayoutItem* item = barRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (showsBack_ && !standalone_) {
        auto* back = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Back"), false, bar_);
        back->setObjectName(QStringLiteral("back"));
        connect(back, &QAbstractButton::clicked, this, [this] {
            if (onBack) onBack();
        });
        barRow_->addWidget(back);
    }
    barRow_->addWidget(new AgentFace(s.tint, s.status, 26, {services_.clock, &gate_}, bar_));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* title = ChatCards::label(s.title.isEmpty() ? s.project : s.title, uiFont(13, QFont::DemiBold), Palette::text(), bar_);
    title->setObjectName(QStringLiteral("chatTitle"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title);
    auto* status = ChatCards::label(displayName(s.agent) + QStringLiteral(" · ") + statusLabel(s.status), uiFont(10.5),
                                    Palette::muted(), bar_);
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(status);
    barRow_->addLayout(titles, 1);

    auto* scheduler = services_.scheduler;
    if (s.canStop && (s.status == SessionStatus::working || s.status == SessionStatus::needsPermission)) {
        auto* stop = new ConfirmPill({QStringLiteral("stop.fill"), QStringLiteral("Stop"), QStringLiteral("Stop it?"),
                                      Palette::red(), QStringLiteral("Stop %1 so it stops using tokens").arg(displayName(s.agent)), true},
                                     [this] { services_.controls.stop(id_); },
                                     bar_, scheduler, services_.clock);
        stop->setObjectName(QStringLiteral("stop"));
        barRow_->addWidget(stop);
        // Stop comes in growing from 0.8 as it fades in when the agent starts to work.
        if (!hadStop_ && barBuilt && !gate_.reduceMotion()) entrances_.start(QStringLiteral("stop"), ChatMotion::appear());
        entrances_.dress(QStringLiteral("stop"), stop, ChatMotion::Transition::pop);
        hadStop_ = true;
    } else {
        hadStop_ = false;
    }
    if (s.status != SessionStatus::ended) {
        auto* end = new ConfirmPill({QStringLiteral("power"), QStringLiteral("End"), QStringLiteral("End it?"),
                                     Palette::muted(), QStringLiteral("Turn this session off completely"), true},
                                    [this] { services_.controls.end(id_); },
                                    bar_, scheduler, services_.clock);
        end->setObjectName(QStringLiteral("end"));
        barRow_->addWidget(end);
    }
    copyChat_ = new CopyChatButton(scheduler ? *scheduler : QtScheduler::shared(), bar_);
    copyChat_->setCopyText(ChatRows::plainText(s));
    copyChat_->setObjectName(QStringLiteral("copyChat"));
    barRow_->addWidget(copyChat_);
    auto* remove = new ConfirmPill({QStringLiteral("trash"), QStringLiteral("Remove"), QStringLiteral("Remove?"),
                                    Palette::red(), QStringLiteral("Remove this chat from the list"), true},
                                   [this] {
                                       services_.controls.remove(id_);
                                       if (standalone_ && onClose) onClose();
                                       else if (onBack) onBack();
                                   },
                                   bar_, scheduler, services_.clock);
    remove->setObjectName(QStringLiteral("remove"));
    barRow_->addWidget(remove);
    auto* open = new IconButton(QStringLiteral("arrow.up.forward.app"), QStringLiteral("Open in ") + displayName(s.agent),
                                false, bar_);
    open->setObjectName(QStringLiteral("openApp"));
    connect(open, &QAbstractButton::clicked, this, [this] { services_.controls.openApp(id_); });
    barRow_->addWidget(open);
    if (standalone_) {
        auto* close = new IconButton(QStringLiteral("xmark"), QStringLiteral("Close"), false, bar_);
        close->setObjectName(QStringLiteral("close"));
        connect(close, &QAbstractButton::clicked, this, [this] {
            if (onClose) onClose();
        });
        barRow_->addWidget(close);
    }
}

void SessionDetail::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Palette::surface());
}
