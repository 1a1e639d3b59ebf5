#include "app/platform/linux/qt_tray.h"

#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QWindow>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <utility>

namespace quillaro::app {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

}  // namespace

QtTray::QtTray()
    : watcher_(kWatcherService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForRegistration) {
    connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, &QtTray::statusNotifierHostAppeared);
    QDBusConnection::sessionBus().connect(kWatcherService, kWatcherPath, kWatcherService,
                                          QStringLiteral("StatusNotifierHostRegistered"), this,
                                          SLOT(statusNotifierHostAppeared()));
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    connection_ = x11 ? x11->connection() : nullptr;
    if (!connection_) return;
    // One X screen: the tray's selection is the first screen's.
    const QByteArray name = QByteArrayLiteral("_NET_SYSTEM_TRAY_S0");
    if (auto* atom = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, name.size(), name.constData()),
                                           nullptr)) {
        trayAtom_ = atom->atom;
        std::free(atom);
    }
}

QtTray::~QtTray() {
    if (filtering_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

void QtTray::show(const QIcon& icon, const QString& toolTip, QMenu* menu) {
    picture_ = icon;
    toolTip_ = toolTip;
    if (menu != menu_ && menu) menu->installEventFilter(this);
    menu_ = menu;
    shown_ = true;
    if (icon_) {
        icon_->setIcon(icon);
        icon_->setToolTip(toolTip);
        icon_->setContextMenu(menu);
    } else if (statusNotifierHostRegistered() || xembedTrayPresent()) {
        dock();
    } else {
        // The icon docks when a host appears.
        watchXembedTray();
    }
}

void QtTray::setIcon(const QIcon& icon) {
    picture_ = icon;
    if (icon_) icon_->setIcon(icon);
}

void QtTray::setToolTip(const QString& toolTip) {
    toolTip_ = toolTip;
    if (icon_) icon_->setToolTip(toolTip);
}

std::optional<QRectF> QtTray::geometry() const {
    // Empty when the host does not say (StatusNotifierItem hosts mostly do not).
    const QRect frame = icon_ ? icon_->geometry() : QRect();
    if (frame.isEmpty()) return std::nullopt;
    return QRectF(frame);
}

void QtTray::dock() {
    if (icon_ || !shown_) return;
    if (filtering_) qGuiApp->removeNativeEventFilter(this);
    filtering_ = false;
    icon_ = std::make_unique<QSystemTrayIcon>();
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && onActivated) onActivated();
        // An XEmbed tray has opened the menu by now; a StatusNotifierItem host
        // that draws no menu of its own asks for ours here.
        if (reason == QSystemTrayIcon::Context && menu_ && !menu_->isVisible()) menu_->popup(QCursor::pos());
    });
    icon_->setIcon(picture_);
    icon_->setToolTip(toolTip_);
    icon_->setContextMenu(menu_);
    icon_->show();
}

void QtTray::statusNotifierHostAppeared() {
    if (!icon_ && shown_ && statusNotifierHostRegistered()) dock();
}

bool QtTray::statusNotifierHostRegistered() const {
    // Asked as Qt asks when it picks the kind of tray.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus || !bus->isServiceRegistered(kWatcherService)) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

bool QtTray::xembedTrayPresent() const {
    if (!connection_ || !trayAtom_) return false;
    auto* owner =
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, trayAtom_), nullptr);
    const bool present = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return present;
}

void QtTray::watchXembedTray() {
    if (filtering_ || !connection_ || !trayAtom_) return;
    const auto* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return;
    std::free(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
    selectionNotify_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    xcb_xfixes_select_selection_input(connection_, root, trayAtom_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xcb_flush(connection_);
    qGuiApp->installNativeEventFilter(this);
    filtering_ = true;
}

bool QtTray::eventFilter(QObject* watched, QEvent* event) {
    if (watched != menu_) return false;
    // Opened while one of the app's windows has the keyboard (the panel),
    // the menu takes it: when that window closes (the press that opened the
    // menu was a press elsewhere), the app would be left without it, and Qt
    // closes every menu of an app that loses the keyboard. The window gets
    // it back if it still shows when the menu closes.
    if (event->type() == QEvent::Show && QGuiApplication::focusWindow()) {
        keyboardFrom_ = QGuiApplication::focusWindow();
        // Once the menu's window is mapped, after this event.
        QMetaObject::invokeMethod(this, &QtTray::giveMenuTheKeyboard, Qt::QueuedConnection);
    } else if (event->type() == QEvent::Hide) {
        if (QPointer<QWindow> from = std::exchange(keyboardFrom_, nullptr); from && from->isVisible())
            from->requestActivate();
    }
    return false;
}

void QtTray::giveMenuTheKeyboard() {
    if (!connection_ || !menu_ || !menu_->isVisible()) return;
    // Directly, as the window manager takes no part in a menu's window, and
    // at the server's time: the panel's window may have gone since the last
    // event the app saw, and a focus change older than that is ignored.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, xcb_window_t(menu_->winId()), XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

bool QtTray::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || icon_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != selectionNotify_) return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    // Docked after this event is handled: Qt learns of the tray's window from it.
    if (notify->selection == trayAtom_ && notify->owner != XCB_NONE)
        QMetaObject::invokeMethod(this, &QtTray::dock, Qt::QueuedConnection);
    return false;
}

}  // namespace quillaro::app
