#include "app/platform/linux/url_opener.h"

#include <QDesktopServices>

namespace quillaro::app {
namespace {

// What the app opens: its chats' web links and the user's attachments.
const char* const kSchemes[] = {"http", "https", "file"};

}  // namespace

UrlOpener::UrlOpener(std::function<void(const QUrl&)> open) : open_(std::move(open)) {
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
}

UrlOpener::~UrlOpener() {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlOpener::openUrl(const QUrl& url) { open_(url); }

}  // namespace quillaro::app
