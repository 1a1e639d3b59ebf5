// SingleInstance: one running Quillaro per home. The first one listens on a
// local socket beside the hook socket (in the private state folder, or the
// private fallback folder); a second launch asks it to open its panel, waits
// for its answer and exits.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

#include "core/base/result.h"
#include "core/model/quillaro_paths.h"

class SingleInstance : public QObject {
public:
    explicit SingleInstance(const quillaro::QuillaroPaths& paths);

    // The socket: the hook socket's name with "-app" before ".sock".
    static std::string socketPath(const quillaro::QuillaroPaths& paths);

    // True when a running instance took the request to open its panel.
    bool askRunningToOpenPanel();
    // Becomes the running instance. A socket file nobody answers on is
    // replaced; a live one never is.
    quillaro::Status listen();

    // A second launch asked for the panel.
    std::function<void()> onReopen;

private:
    void answer(QLocalSocket* socket);

    quillaro::QuillaroPaths paths_;
    QString path_;
    QLocalServer server_;
};
