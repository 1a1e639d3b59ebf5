// SingleInstance: one running Quillaro per home. The first one listens on a
// local socket beside the hook socket (in the private state folder, or the
// private fallback folder); a second launch asks it to open its panel, waits
// for its answer and exits.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>

#include "core/base/result.h"
#include "core/model/quillaro_paths.h"

class QLocalSocket;

namespace quillaro::app {

class SingleInstance : public QObject {
public:
    // What connections may cost the running instance: each one's request
    // is a few bytes, sent at once (SingleInstanceRequest).
    static constexpr int kConnectionLimit = 8;
    static constexpr std::chrono::milliseconds kIdleLimit{3000};

    explicit SingleInstance(const quillaro::QuillaroPaths& paths, std::chrono::milliseconds idleLimit = kIdleLimit);
    ~SingleInstance() override;

    // The socket: the hook socket's name with "-app" before ".sock".
    static std::string socketPath(const quillaro::QuillaroPaths& paths);

    // True when a running instance took the request to open its panel. Asks
    // only in a socket folder that is private to this user: an instance is
    // never believed to run on the word of a socket someone else placed.
    bool askRunningToOpenPanel();
    // Becomes the running instance. A socket file nobody answers on is
    // replaced; a live one never is.
    quillaro::Status listen();
    // Listens again when its socket file went (the state folder was deleted
    // or replaced); leaves a socket another instance answers on alone.
    quillaro::Status listenAgain();

    // A second launch asked for the panel.
    std::function<void()> onReopen;

private:
    void accept(QLocalSocket* socket);
    void answer(QLocalSocket* socket);
    // Closes a connection at once and forgets it; one already dropped is left alone.
    void drop(QLocalSocket* socket);

    quillaro::QuillaroPaths paths_;
    QString path_;
    std::chrono::milliseconds idleLimit_;
    QLocalServer server_;
    // The socket file this instance bound.
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    std::deque<QLocalSocket*> open_;  // oldest first
};

}  // namespace quillaro::app
