#include "app/shell/single_instance.h"

#include <QLocalSocket>
#include <sys/stat.h>

namespace {

constexpr int kWaitMs = 5000;
const QByteArray kRequest = "panel\n";
const QByteArray kAnswer = "ok\n";

}  // namespace

SingleInstance::SingleInstance(const quillaro::QuillaroPaths& paths)
    : paths_(paths), path_(QString::fromStdString(socketPath(paths))) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

std::string SingleInstance::socketPath(const quillaro::QuillaroPaths& paths) {
    std::string hook = paths.socketPath();
    return hook.substr(0, hook.size() - std::string_view(".sock").size()) + "-app.sock";
}

bool SingleInstance::askRunningToOpenPanel() {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(kRequest);
    socket.flush();
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kWaitMs)) return false;
    return socket.readLine() == kAnswer;
}

quillaro::Status SingleInstance::listen() {
    auto prepared = paths_.ensureDirectories();
    if (prepared && paths_.usesSocketFallback()) prepared = paths_.prepareSocketFolder();
    if (!prepared) return prepared;
    // Bound in place (Qt's access options would rename a new socket over a
    // live one), owner-only from the start.
    auto bind = [this] {
        const mode_t saved = ::umask(077);
        const bool bound = server_.listen(path_);
        ::umask(saved);
        return bound;
    };
    bool listening = bind();
    // Only a socket that no instance answers on is taken over.
    if (!listening && server_.serverError() == QAbstractSocket::AddressInUseError && !askRunningToOpenPanel()) {
        QLocalServer::removeServer(path_);
        listening = bind();
    }
    if (listening) {
        ::chmod(path_.toLocal8Bit().constData(), 0600);
        return quillaro::success();
    }
    return quillaro::Error{"Quillaro could not listen on " + path_.toStdString() + ": " +
                           server_.errorString().toStdString()};
}

void SingleInstance::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) return;
    if (socket->readLine() != kRequest) return socket->disconnectFromServer();
    if (onReopen) onReopen();
    socket->write(kAnswer);
    socket->disconnectFromServer();
}
