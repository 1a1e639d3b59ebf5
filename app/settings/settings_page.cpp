/*
 * Builds the settings page as a column of group cards and keeps their controls in step with the
 * store. Each group's builder creates its widgets and leaves pointers to those that change later
 * in members, so the builders must have run before refresh(), which uses these pointers unchecked.
 * A switch's click writes to the store; the store's changed signal then runs refresh(), which
 * copies the settings back into the controls. The shortcut row takes its own path:
 * refreshShortcut() reads it through the page's links, not from the store. Actions outside the
 * store also go through the links, which are tested before use because they may be unset.
 */
#include "app/settings/settings_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/confirm_pill.h"
#include "app/kit/key_hint.h"
#include "app/kit/qv_switch.h"
#include "app/kit/reply_field.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/settings/fade_in.h"
#include "app/settings/flow_chips.h"
#include "app/settings/group_card.h"
#include "app/settings/minutes_stepper.h"
#include "app/settings/page_label.h"
#include "app/settings/page_scroll.h"
#include "app/settings/page_title.h"
#include "app/settings/settings_controls.h"
#include "app/settings/settings_rows.h"
#include "app/settings/symbol_view.h"
#include "app/store/app_store.h"

namespace quillaro::app {

namespace {

// A switch that shows the store's value: a click asks for the flip and the
// store's answer (the real state) is what it shows next.
QVSwitch* boundSwitch(QWidget* owner, bool on, std::function<void(bool)> write) {
    // Listens to clicked, not toggled: Qt emits clicked for the user's click but not for
    // setChecked(). So refresh() can set the switch without writing the value back to the store
    // and starting a loop. With the owner as context, the connection ends when the page is
    // destroyed.
    auto* toggle = new QVSwitch(on);
    QObject::connect(toggle, &QAbstractButton::clicked, owner, [write = std::move(write)](bool checked) { write(checked); });
    return toggle;
}

// Only moves the switch when it differs from the store. After a successful click it already shows
// the new value and nothing happens; after a refused one this puts it back.
void showValue(QVSwitch* toggle, bool on) {
    if (toggle->isChecked() != on) toggle->setChecked(on);
}

// Wraps a widget that has no margins of its own. The layout makes the content a child of the
// holder, so the two are destroyed together.
QWidget* padded(QWidget* content, QMargins margins) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    return holder;
}

// The line under the Sound switch when no sound can play: what the sound
// output said, as a sentence of its own.
QString soundProblemLine(const QString& problem) {
    // "no output device" becomes "Sound can't play on this computer. No output device." The checks
    // for an empty text come first because both the first and the last character are read below.
    QString why = problem;
    if (!why.isEmpty()) why[0] = why[0].toUpper();
    // A sentence that ends in a bracket ("… (is an audio server running?)") still takes its stop.
    if (!why.isEmpty() && !QStringLiteral(".!?…").contains(why.back())) why += u'.';
    return QStringLiteral("Sound can't play on this computer. ") + why;
}

}  // namespace

SettingsPage::SettingsPage(AppStore& store, SettingsPageLinks links, QWidget* parent)
    : QWidget(parent), store_(store), links_(std::move(links)) {
    // The groups go into this scrolling column, not straight into the page.
    auto* column = scrollingColumn(this, 16);
    column->addWidget(new PageTitle("Settings", std::nullopt));
    // A braced list is evaluated from left to right, so the groups are built in the order they
    // appear on the page. This list is the one place that sets that order.
    for (QWidget* group : {general(), alerts(), approvals(), quickReplies(), updates(), privacy()})
        column->addWidget(group);
    // Takes up the spare height, so that on a tall page the groups stay at the top instead of
    // spreading out.
    column->addStretch(1);

    connect(&store_.settings(), &SettingsMirrors::changed, this, [this] { refresh(); });
    // Notifications may have been allowed in the desktop's settings meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A hidden page skips the check; showEvent() makes it when the page is next shown.
        if (state == Qt::ApplicationActive && isVisible()) store_.settings().recheckBlocked();
    });
    // The builders leave some controls without their values, such as the stepper, the reply chips
    // and the legend's dimming. This first pass fills them in, so it has to come after all the
    // groups are built.
    refresh();
    refreshShortcut();
}

// Covers the time the page was hidden, when the handler for the application's activation does
// nothing.
void SettingsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    store_.settings().recheckBlocked();
}

QWidget* SettingsPage::general() {
    // Not set here: settingsGroup() fills it in, so the card can be used only after that call. The
    // other groups follow the same pattern.
    GroupCard* card;
    QWidget* group = settingsGroup("General", card);
    auto* button = new ShortcutButton;
    shortcutButton_ = button;
    connect(button, &QAbstractButton::clicked, this, [this] {
        // The link may start or stop recording, so the row is read again straight after it, and
        // the button shows the new state without waiting for the controller to call
        // refreshShortcut().
        if (links_.recordShortcut) links_.recordShortcut(window());
        refreshShortcut();
    });
    card->column()->addWidget(settingsRow("Shortcut", button));
    shortcutMessage_ = warningLine();
    card->column()->addWidget(shortcutMessage_);
    card->addDivider(12);
    // The callback uses launchWarning_, which is created only further down. That works because it
    // runs on a click, by which time the whole group exists.
    launch_ = boundSwitch(this, store_.settings().launchAtLogin(), [this](bool on) {
        const Status changed = store_.settings().setLaunchAtLogin(on);
        // Success also hides the line left by an earlier failure.
        launchWarning_->setVisible(!changed.ok());
        if (!changed.ok()) setPageText(launchWarning_, QString::fromStdString(changed.error().message));
        // By now the click has flipped the switch. If turning it on failed and the store still
        // reports false, this turns it off again. It is called directly, so the switch is
        // corrected even if a failed change signals nothing.
        refresh();
    });
    card->column()->addWidget(settingsRow("Launch at login", launch_));
    launchWarning_ = warningLine();
    card->column()->addWidget(launchWarning_);
    // Without an installed Quillaro nothing could start at login: the row says so.
    if (auto reason = store_.settings().launchAtLoginUnavailable()) {
        // Asked once, while the group is built. refresh() updates the switch's value but leaves
        // its enabled state alone.
        launch_->setEnabled(false);
        setPageText(launchWarning_, *reason);
        launchWarning_->show();
    }
    return group;
}

void SettingsPage::refreshShortcut() {
    // Without the link an empty view stands in: no key caps, not recording and no message.
    const ShortcutView view = links_.shortcut ? links_.shortcut() : ShortcutView{};
    // The member has the base type; the cast holds because general() is the only place that sets
    // it, and always to a ShortcutButton.
    static_cast<ShortcutButton*>(shortcutButton_)->setShown(view.keycaps, view.recording);
    // An error wins over a notice when both are set, as there is one line for the two. With
    // neither, the line is hidden and its text cleared.
    const std::optional<QString> message = view.error ? view.error : view.notice;
    shortcutMessage_->setVisible(message.has_value());
    setPageText(shortcutMessage_, message.value_or(QString()));
}

QWidget* SettingsPage::alerts() {
    GroupCard* card;
    QWidget* group = settingsGroup("Alerts", card);
    auto* highlight = new QWidget;
    highlight->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* highlightLayout = new QVBoxLayout(highlight);
    highlightLayout->setContentsMargins(12, 10, 12, 10);
    highlightLayout->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(pageLabel("Pointer highlight", uiFont(12), Palette::text()));
    top->addStretch(1);
    glow_ = boundSwitch(this, store_.settings().glowEnabled(), [this](bool on) { store_.settings().setGlowEnabled(on); });
    top->addWidget(glow_);
    highlightLayout->addLayout(top);
    legend_ = new QWidget;
    auto* legend = new QHBoxLayout(legend_);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(10);
    struct Item {
        const char* label;
        QColor color;
        SessionStatus status;
    };
    // One row per legend item: its label, its dot's colour and the status its preview asks for. A
    // new kind of alert for the legend is added here, and the loop does the rest.
    for (const Item& item : {Item{"Permission", Palette::amber(), SessionStatus::needsPermission},
                             Item{"Question", Palette::blue(), SessionStatus::waitingReply},
                             Item{"Done", Palette::green(), SessionStatus::finished},
                             Item{"Error", Palette::red(), SessionStatus::error}}) {
        auto* button = new LegendItem(item.label, item.color);
        // Kept so that refresh() can dim the items when the highlight is off. Dimming changes only
        // how they are drawn, so a click still previews the alert.
        legendItems_.push_back(button);
        // The status is copied into the callback. The item itself lives in a temporary list that
        // is gone after the loop, so a reference to it would dangle by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, status = item.status] {
            if (links_.demoAlert) links_.demoAlert(status);
        });
        legend->addWidget(button);
    }
    legend->addStretch(1);
    highlightLayout->addWidget(legend_);
    card->column()->addWidget(highlight);
    card->addDivider(12);
    sound_ = boundSwitch(this, store_.settings().soundEnabled(), [this](bool on) { store_.settings().setSoundEnabled(on); });
    card->column()->addWidget(settingsRow("Sound", sound_));
    soundWarning_ = warningLine();
    card->column()->addWidget(soundWarning_);
    card->addDivider(12);
    notifications_ = boundSwitch(this, store_.settings().notificationsEnabled(), [this](bool on) { store_.settings().setNotificationsEnabled(on); });
    card->column()->addWidget(settingsRow("System notification", notifications_));

    blockedNotice_ = new QWidget;
    auto* notice = new QHBoxLayout(blockedNotice_);
    notice->setContentsMargins(12, 0, 12, 8);
    notice->setSpacing(8);
    auto* noticeText =
        pageLabel("No notification server is running on this computer.", uiFont(10.5), Palette::amber(), true);
    // No member points to this label or to the button below; their object names let findChild()
    // reach them inside the notice.
    noticeText->setObjectName("text");
    notice->addWidget(noticeText, 1);
    // Offered only where the desktop's own settings program is known and installed.
    if (links_.openNotificationSettings) {
        auto* open = new TextButton("Open Settings", uiFont(10.5, QFont::DemiBold), Palette::amber());
        open->setObjectName("openSettings");
        // Calls the link without testing it, because the button exists only when the link is set.
        connect(open, &QAbstractButton::clicked, this, [this] { links_.openNotificationSettings(); });
        notice->addWidget(open);
    }
    // Stays hidden until refresh() finds notifications both switched on and blocked.
    blockedNotice_->hide();
    card->column()->addWidget(blockedNotice_);
    return group;
}

QWidget* SettingsPage::approvals() {
    GroupCard* card;
    QWidget* group = settingsGroup("Approvals", card);
    // This row and the next only show which keys answer a request; they change no setting, so
    // refresh() has nothing to do for them.
    card->column()->addWidget(settingsRow("Allow", new KeyHint("\u23ce", true)));
    card->addDivider(12);
    card->column()->addWidget(settingsRow("Deny", new KeyHint("D", true)));
    card->addDivider(12);
    auto* wait = new QWidget;
    wait->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* waitLayout = new QVBoxLayout(wait);
    waitLayout->setContentsMargins(12, 10, 12, 10);
    waitLayout->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->addWidget(pageLabel("Wait for my answer", uiFont(12), Palette::text()));
    line->addStretch(1);
    // Writes whole minutes to the store; refresh() supplies the number it shows, including the
    // first one.
    stepper_ = new MinutesStepper([this](int minutes) { store_.settings().setHookTimeoutMinutes(minutes); });
    line->addWidget(stepper_);
    waitLayout->addLayout(line);
    waitLayout->addWidget(
        pageLabel("After this, the agent falls back to its own prompt.", uiFont(10.5), Palette::muted(), true));
    card->column()->addWidget(wait);
    return group;
}

QWidget* SettingsPage::quickReplies() {
    GroupCard* card;
    QWidget* group = settingsGroup("Quick replies", card);
    // The button and the new reply's field share this holder, and one is hidden while the other
    // shows, so they take turns in the same place after being handed to the chips as one widget.
    auto* trailing = new QWidget;
    auto* trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    addReply_ = new AddButton;
    newReply_ = new ReplyField({.mono = false, .fontSize = 12.5, .autofocus = false});
    newReply_->setPlaceholder("New reply");
    newReply_->setTextColor(Qt::white);
    newReply_->setPlaceholderColor(QColor(255, 255, 255, int(0.32 * 255)));
    // addReply() has no check for empty text of its own and relies on this setting to keep empty
    // replies out of the list.
    newReply_->setSubmitsEmpty(false);
    // The capsule becomes the field's parent and fixes its size, so showing or hiding the capsule
    // is enough to show or hide both.
    newReplyCapsule_ = new FieldCapsule(newReply_);
    newReplyCapsule_->hide();
    trailingLayout->addWidget(addReply_);
    trailingLayout->addWidget(newReplyCapsule_);
    connect(addReply_, &QAbstractButton::clicked, this, [this] {
        // Shown before the focus call, since a hidden widget can't take the keyboard.
        newReplyCapsule_->show();
        // The field takes the keyboard before the button goes: a hidden
        // button's keyboard would pass to the next control down the page,
        // and the page would scroll away to it.
        if (links_.activateForText) links_.activateForText();
        newReply_->setFocus(Qt::OtherFocusReason);
        addReply_->hide();
        fadeIn(newReplyCapsule_, Motion::snappy);
    });
    connect(newReply_, &ReplyField::submitted, this, [this] { addReply(); });
    connect(newReply_, &ReplyField::activated, this, [this] {
        if (links_.activateForText) links_.activateForText();
    });
    replies_ = new FlowChips(
        [this](const QString& text) {
            // Works on a copy of the list and stores it whole. A chip reports its text, not its
            // position, so equal replies go together: removing "ok" from "ok", "no", "ok" leaves
            // just "no".
            QStringList replies = store_.settings().quickReplies();
            replies.removeAll(text);
            store_.settings().setQuickReplies(replies);
        },
        trailing);
    card->column()->addWidget(padded(replies_, QMargins(12, 12, 12, 12)));
    return group;
}

void SettingsPage::addReply() {
    // Kept exactly as typed: spaces around a reply are the user's.
    const QString text = newReply_->text();
    // Goes to the end of the list, and nothing here filters out a reply that is already in it. The
    // text was copied out above, so clearing the field next doesn't affect it.
    store_.settings().setQuickReplies(store_.settings().quickReplies() << text);
    newReply_->setBoundText({});
    // The keyboard passes back to the button in the field's place, as on the way in.
    addReply_->show();
    // The button must be visible to take the keyboard, and the field hides only after it has been
    // handed over. Hiding the field first would let Qt pass the focus to some other control.
    addReply_->setFocus(Qt::OtherFocusReason);
    newReplyCapsule_->hide();
    fadeIn(addReply_, Motion::move);
}

QWidget* SettingsPage::updates() {
    GroupCard* card;
    QWidget* group = settingsGroup("Updates", card);
    // The stored choice, kept for a build with an updater; without one the
    // row is disabled, its switch off as nothing checks, and the button
    // below says the checks are off.
    updates_ = boundSwitch(this, checksForUpdates(), [this](bool on) { store_.settings().setCheckForUpdates(on); });
    QWidget* automatic = settingsRow("Check automatically", updates_);
    // Disabling the row also disables the switch inside it, as Qt passes the state down to child
    // widgets. The callback therefore can't run from a click and overwrite the stored choice.
    automatic->setEnabled(links_.updatesConfigured);
    card->column()->addWidget(automatic);
    card->addDivider(12);
    // One button serves both cases. In a build without an updater it acts as a muted label, and
    // being disabled it never emits clicked, so the connection below can be made either way.
    checkNow_ = links_.updatesConfigured
                    ? new TextButton("Check now", uiFont(11.5, QFont::DemiBold), Palette::amber())
                    : new TextButton("Off in this build", uiFont(11.5, QFont::DemiBold), Palette::muted());
    checkNow_->setEnabled(links_.updatesConfigured);
    connect(checkNow_, &QAbstractButton::clicked, this, [this] {
        if (links_.checkForUpdatesNow) links_.checkForUpdatesNow();
    });
    card->column()->addWidget(settingsRow(links_.versionText, checkNow_));
    return group;
}

QWidget* SettingsPage::privacy() {
    GroupCard* card;
    QWidget* group = settingsGroup("Privacy", card);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    // Palette::text() is copied so that only this paragraph is drawn at 85 % opacity.
    QColor intro = Palette::text();
    intro.setAlphaF(0.85f);
    layout->addWidget(pageLabel("Quillaro has no database and no account. It listens to your agents through their own "
                                "hooks, and everything it keeps stays on this computer. You stay in full control.",
                                uiFont(11.5), intro, true));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    // The wording has to match what the build does, so it depends on the same flag that disables
    // the Updates row.
    const QString network = links_.updatesConfigured
                                ? "The only thing Quillaro checks online is whether a new version is out."
                                : "The only thing Quillaro could check online is whether a new version is out, and "
                                  "this build doesn't.";
    // The first entry names its type in full because the list's element type is deduced from it;
    // the bare braces after it can't supply one.
    for (const auto& [symbol, text] :
         {std::pair<QString, QString>{"lock.shield", "Your chats, commands and files are never sent anywhere."},
          {"network", network},
          {"xmark.circle", "Disconnect any agent on the Agents page and it stops listening."}}) {
        auto* item = new QHBoxLayout;
        item->setSpacing(8);
        auto* icon = new SymbolView(symbol, 10.5, Palette::muted(), QFont::Medium);
        // Icons differ in width; a fixed 14 makes the sentences beside them start at the same x.
        icon->setFixedWidth(14);
        item->addWidget(icon, 0, Qt::AlignTop);
        item->addWidget(pageLabel(text, uiFont(11), Palette::muted(), true), 1);
        lines->addLayout(item);
    }
    layout->addLayout(lines);
    auto* erase = new QHBoxLayout;
    erase->addWidget(pageLabel("Forgets every chat, the activity log, saved attachments and drafts. Your settings stay.",
                               uiFont(10.5), Palette::muted(), true),
                     1);
    erase->addSpacing(8);
    delete_ = new ConfirmPill({.symbol = "trash",
                               .title = "Delete all my data",
                               .confirmTitle = "Delete it all?",
                               .tone = Palette::red(),
                               .help = "Delete everything Quillaro has saved about your chats",
                               .compact = false},
                              [this] {
                                  // Runs when the pill's action is carried out, long after
                                  // eraseWarning_ is set below. The line shows the store's own
                                  // error message, and a later success hides it again.
                                  const Status erased = store_.eraseAllData();
                                  eraseWarning_->setVisible(!erased.ok());
                                  if (!erased.ok())
                                      setPageText(eraseWarning_, QString::fromStdString(erased.error().message));
                              },
                              nullptr, links_.scheduler);
    erase->addWidget(delete_);
    layout->addLayout(erase);
    card->column()->addWidget(body);
    eraseWarning_ = warningLine();
    card->column()->addWidget(eraseWarning_);
    return group;
}

// Copies the store's state into the controls and writes nothing back, so it can be called at any
// time once the groups exist, and more than once in a row.
void SettingsPage::refresh() {
    SettingsMirrors& settings = store_.settings();
    showValue(launch_, settings.launchAtLogin());
    showValue(glow_, settings.glowEnabled());
    for (LegendItem* item : legendItems_) item->setDimmed(!settings.glowEnabled());
    showValue(sound_, settings.soundEnabled());
    const std::optional<QString> noSound = settings.soundProblem();
    // Needs both: sound switched on and a reason it can't play. With the switch off the line hides
    // even if the problem remains, and it returns when sound is switched on again.
    soundWarning_->setVisible(settings.soundEnabled() && noSound);
    if (noSound) setPageText(soundWarning_, soundProblemLine(*noSound));
    showValue(notifications_, settings.notificationsEnabled());
    // Same rule as for sound: a blocked notification matters only while the user wants
    // notifications.
    blockedNotice_->setVisible(settings.notificationsEnabled() && settings.notificationsBlocked());
    // The store's value may have a fraction while the stepper shows whole minutes: 4.6 is shown as
    // 5. Showing it doesn't itself change what is stored.
    stepper_->setMinutes(int(std::lround(settings.hookTimeoutMinutes())));
    replies_->setItems(settings.quickReplies());
    // Goes through checksForUpdates(), not the stored setting, so that the switch can't appear on
    // in a build that never checks.
    showValue(updates_, checksForUpdates());
}

// With a stored choice of on but no updater this is false: the switch shows off while the stored
// choice stays as it was.
bool SettingsPage::checksForUpdates() const { return links_.updatesConfigured && store_.settings().checkForUpdates(); }

}  // namespace quillaro::app
