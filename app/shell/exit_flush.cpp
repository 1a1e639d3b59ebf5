/*
 * Holds one flush function that two places can trigger: the atexit handler and the Qt message
 * handler, when a warning comes on the GUI thread and the display is lost.
 */
#include "app/shell/exit_flush.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <cstdlib>
#include <utility>

namespace quillaro::app::ExitFlush {
namespace {

std::function<void()>& armed() {
    // Never destroyed: exit() may run the flush after static destructors began.
    static auto* flush = new std::function<void()>();
    return *flush;
}

void runArmed() {
    // Taken out before it is called, so a warning logged by the flush itself finds nothing left to
    // run.
    auto flush = std::exchange(armed(), nullptr);
    if (!flush) return;
    flush();
    std::_Exit(EXIT_FAILURE);
}

std::function<bool()>& lost() {
    static auto* displayLost = new std::function<bool()>();
    return *displayLost;
}

QtMessageHandler chained = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (chained) chained(type, context, message);
    else qt_message_output(type, context, message);
    const bool guiThread = qApp && QThread::currentThread() == qApp->thread();
    if (type == QtWarningMsg && guiThread && lost() && lost()()) runArmed();
}

}  // namespace

void arm(std::function<void()> flush, std::function<bool()> displayLost) {
    static const bool registered = std::atexit(runArmed) == 0;
    (void)registered;
    armed() = std::move(flush);
    lost() = std::move(displayLost);
    // Installed once only: a second install would return onMessage() itself, and chaining to that
    // would recurse without end.
    static const QtMessageHandler previous = qInstallMessageHandler(onMessage);
    chained = previous;
}

void disarm() { armed() = nullptr; }

}  // namespace quillaro::app::ExitFlush
