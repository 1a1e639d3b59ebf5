// ImagePreview: the one large preview of an attached image, centred on the
// screen under the pointer, floating above the popup and the panel without
// taking the keyboard. Escape in the app (swallowed), a click on the picture
// or a button closes it; the shell's windows close it too (a press or Escape
// in another program), whichever window opened it.
// Only an image file inside the attachments folder is previewed, decoded off
// the GUI thread; any other file, or one that does not decode, goes to the
// launcher, which opens plain files and shows the folder of anything else.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include "app/attachments/attachments.h"
#include "core/base/clock.h"

class QWidget;

namespace quillaro::app {
class Screens;
class WindowSystem;

class AttachmentLauncher;
class PreviewView;

class ImagePreview : public QObject {
    Q_OBJECT
public:
    ImagePreview(Attachments attachments, AttachmentLauncher& launcher, Screens& screens, WindowSystem& windows,
                 const Clock& clock = SystemClock::shared(), QObject* parent = nullptr);
    ~ImagePreview() override;

    // Shows the file, replacing an open preview at once (no fade).
    void show(const QString& path);
    // Closes the open preview; a fading one already counts as closed.
    void close(bool animated);

    // The open preview's window; null when none is open.
    QWidget* panel() const;
    // When the last open preview closed; the distant past before the first.
    Date closedAt() const { return closedAt_; }

signals:
    // The preview's window is on screen.
    void opened();
    // The open preview closed (a fading one already counts as closed).
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(const QString& path, const QImage& image, QSizeF fullSize);
    void fadeOut(PreviewView* view);

    Attachments attachments_;
    AttachmentLauncher& launcher_;
    Screens& screens_;
    WindowSystem& windows_;
    const Clock& clock_;
    QPointer<PreviewView> panel_;
    Date closedAt_ = kDistantPast;
    uint64_t request_ = 0;  // the latest show(); older decodes are dropped
    QThreadPool pool_;      // last: its work posts to this object, so it stops first
};

}  // namespace quillaro::app
