// The tray icon through Qt (StatusNotifierItem or XEmbed, whichever the
// desktop offers). Qt picks the kind once, when the process makes its first
// tray icon, and never looks again: made before the panel's
// StatusNotifierItem host is up (an autostarted app racing the panel at
// login), the icon would wait for an XEmbed tray that never comes. So the
// icon is made only once a host of either kind is there.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWindow>

#include <memory>

#include "app/platform/tray.h"

struct xcb_connection_t;

namespace quillaro::app {

class QtTray : public QObject, public Tray, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    QtTray();
    ~QtTray() override;

    bool isAvailable() const override { return icon_ && QSystemTrayIcon::isSystemTrayAvailable(); }
    void show(const QIcon& icon, const QString& toolTip, QMenu* menu) override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& toolTip) override;
    std::optional<QRectF> geometry() const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // A StatusNotifierItem watcher or its host appeared.
    void statusNotifierHostAppeared();

private:
    bool statusNotifierHostRegistered() const;
    bool xembedTrayPresent() const;
    // Watches for an XEmbed tray taking its selection.
    void watchXembedTray();
    void dock();
    // Gives the open menu's window the keyboard.
    void giveMenuTheKeyboard();

    QIcon picture_;
    QString toolTip_;
    QMenu* menu_ = nullptr;
    // The app's window that had the keyboard when the menu took it.
    QPointer<QWindow> keyboardFrom_;
    bool shown_ = false;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QDBusServiceWatcher watcher_;
    xcb_connection_t* connection_ = nullptr;
    uint32_t trayAtom_ = 0;
    uint8_t selectionNotify_ = 0;
    bool filtering_ = false;
};

}  // namespace quillaro::app
