// Takes the links and files the app opens (QDesktopServices::openUrl) and
// hands each to `open`: Qt would start the desktop's opener itself, with
// this process's raised limits.
#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

namespace quillaro::app {

class UrlOpener : public QObject {
    Q_OBJECT
public:
    explicit UrlOpener(std::function<void(const QUrl&)> open);
    ~UrlOpener() override;

public slots:
    void openUrl(const QUrl& url);

private:
    std::function<void(const QUrl&)> open_;
};

}  // namespace quillaro::app
