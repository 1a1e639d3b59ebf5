#include "app/shell/single_instance.h"

#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "app/shell/single_instance_request.h"
#include "core/base/private_socket.h"
#include "core/hook/hook_wire.h"

namespace quillaro::app {

namespace {

constexpr int kWaitMs = 5000;
const QByteArray kAnswer = "ok\n";

}  // namespace

SingleInstance::SingleInstance(const quillaro::QuillaroPaths& paths, std::chrono::milliseconds idleLimit)
    : paths_(paths), path_(QString::fromStdString(socketPath(paths))), idleLimit_(idleLimit) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) accept(socket);
    });
}

SingleInstance::~SingleInstance() {
    // The server closes its sockets as it goes: no connection is dropped from
    // a list that is gone by then.
    for (QLocalSocket* socket : open_) socket->disconnect(this);
}

std::string SingleInstance::socketPath(const quillaro::QuillaroPaths& paths) {
    std::string hook = paths.socketPath();
    return hook.substr(0, hook.size() - std::string_view(".sock").size()) + "-app.sock";
}

bool SingleInstance::askRunningToOpenPanel() {
    if (!quillaro::QuillaroPaths::checkSocketFolder(path_.toStdString())) return false;
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(SingleInstanceRequest::kOpenPanel.data(), static_cast<qint64>(SingleInstanceRequest::kOpenPanel.size()));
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
    const std::string path = path_.toStdString();
    const auto address = quillaro::Wire::makeAddress(path);
    if (!address) return quillaro::Error{"the socket path " + path + " is too long for a socket address"};
    struct stat bound{};
    auto listener = quillaro::listenPrivately(*address, path, SOMAXCONN, &bound);
    // Only a socket that no instance answers on is taken over.
    if (!listener && listener.error().code == EADDRINUSE && !askRunningToOpenPanel()) {
        QLocalServer::removeServer(path_);
        listener = quillaro::listenPrivately(*address, path, SOMAXCONN, &bound);
    }
    if (!listener) return quillaro::Error{"could not listen on " + path + ": " + listener.error().message};
    // The server takes the socket, and removes its file when it closes.
    if (!server_.listen(listener->release()))
        return quillaro::Error{"could not listen on " + path + ": " + server_.errorString().toStdString()};
    socketDevice_ = bound.st_dev;
    socketInode_ = bound.st_ino;
    return quillaro::success();
}

quillaro::Status SingleInstance::listenAgain() {
    const QByteArray file = path_.toLocal8Bit();
    struct stat st{};
    const bool present = ::lstat(file.constData(), &st) == 0;
    if (present && st.st_dev == socketDevice_ && st.st_ino == socketInode_) return quillaro::success();
    if (present) {
        QLocalSocket probe;
        probe.connectToServer(path_);
        if (probe.waitForConnected(kWaitMs))
            return quillaro::Error{"another Quillaro answers on " + path_.toStdString()};
    }
    // Closing removes the file at the path, which is no longer this server's own.
    server_.close();
    return listen();
}

void SingleInstance::accept(QLocalSocket* socket) {
    // The oldest goes to make room: a flood of silent connections never
    // keeps a second launch, which writes at once, from its answer.
    if (open_.size() >= static_cast<size_t>(kConnectionLimit)) drop(open_.front());
    open_.push_back(socket);
    // Qt buffers no more than one request line.
    socket->setReadBufferSize(static_cast<qint64>(SingleInstanceRequest::kLineLimit));
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
    QTimer::singleShot(idleLimit_, socket, [this, socket] { drop(socket); });
}

void SingleInstance::drop(QLocalSocket* socket) {
    auto found = std::find(open_.begin(), open_.end(), socket);
    if (found == open_.end()) return;
    open_.erase(found);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::answer(QLocalSocket* socket) {
    // The bytes stay in the socket's buffer until the line is whole.
    const QByteArray received = socket->peek(static_cast<qint64>(SingleInstanceRequest::kLineLimit));
    switch (SingleInstanceRequest::judge(std::string_view(received.constData(), static_cast<size_t>(received.size())))) {
        case SingleInstanceRequest::Verdict::waitForMore: return;
        case SingleInstanceRequest::Verdict::refuse: return drop(socket);
        case SingleInstanceRequest::Verdict::openPanel: break;
    }
    if (onReopen) onReopen();
    socket->write(kAnswer);
    socket->disconnectFromServer();
}

}  // namespace quillaro::app
