/*
 * Takes a path to a preview window in three steps: show() checks the file and queues its decoding,
 * the result is posted back to the GUI thread, and present() builds the view there. `request_`
 * ties a result to the show() that asked for it. `panel_` holds the open view, and close() clears
 * it before a fade starts, so a view fading out lives on only until its animation closes it. The
 * application's event filter goes in with present() and out with close().
 */
#include "app/windows/image_preview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

#include "app/attachments/attachment_image.h"
#include "app/attachments/attachment_launcher.h"
#include "app/platform/screens.h"
#include "app/platform/window_system.h"
#include "app/windows/preview_layout.h"
#include "app/windows/preview_view.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

namespace {

// Large enough for the box on this screen at twice the pixel density.
int decodeEdge(const QRectF& visibleFrame) {
    // A visible frame 1920 by 1080 gives 1.6 * 1920 = 3072; the empty one used without a screen
    // gives 400.
    return std::max(400, int(std::ceil(1.6 * std::max(visibleFrame.width(), visibleFrame.height()))));
}

QRectF visibleFrameUnderPointer(const Screens& screens) {
    auto screen = screens.screenAt(screens.pointer());
    return screen ? screen->visibleFrame : QRectF();
}

}  // namespace

ImagePreview::ImagePreview(Attachments attachments, AttachmentLauncher& launcher, Screens& screens,
                           WindowSystem& windows, const Clock& clock, QObject* parent)
    : QObject(parent),
      attachments_(std::move(attachments)),
      launcher_(launcher),
      screens_(screens),
      windows_(windows),
      clock_(clock) {
    // One thread, so decodes run one after another.
    pool_.setMaxThreadCount(1);
}

ImagePreview::~ImagePreview() {
    close(false);
    // Decodes not yet begun are dropped; the running one uses this object and must end first.
    pool_.clear();
    pool_.waitForDone();
}

// `panel_` itself keeps a hidden or minimised view, so close() still finds it.
QWidget* ImagePreview::panel() const {
    // A preview another program hid or minimised is no longer seen: it takes
    // no Escape and holds no click from the popup.
    return panel_ && panel_->isVisible() && !panel_->isMinimized() ? panel_.data() : nullptr;
}

void ImagePreview::show(const QString& path) {
    // Counted before the checks, so a file that goes to the launcher also outdates a decode still
    // running.
    const uint64_t request = ++request_;
    const auto file = attachments_.storedFile(path, AttachmentImage::fileSizeLimit);
    if (!file || !Attachments::isImageFile(path)) {
        launcher_.open(path);
        return;
    }
    const int edge = decodeEdge(visibleFrameUnderPointer(screens_));
    pool_.start([this, request, path, file = *file, edge] {
        auto decoded = AttachmentImage::decode(file, edge);
        QMetaObject::invokeMethod(
            this,
            [this, request, path, decoded] {
                // After two quick calls the first result carries 1 while `request_` is 2: it
                // neither shows nor reaches the launcher.
                if (request != request_) return;
                if (decoded.image.isNull()) launcher_.open(path);
                else present(path, decoded.image, decoded.fullSize);
            },
            Qt::QueuedConnection);
    });
}

void ImagePreview::present(const QString& path, const QImage& image, QSizeF fullSize) {
    close(false);
    // Asked again, as the pointer may have changed screens during the decode.
    const QRectF visible = visibleFrameUnderPointer(screens_);
    const QSizeF box = PreviewLayout::box(visible, fullSize);
    const QRectF frame = screens_.space().toQt(PreviewLayout::windowFrame(visible, box));

    auto* view = new PreviewView(image, box);
    // The view has no parent: closing it is what frees it.
    view->setAttribute(Qt::WA_DeleteOnClose);
    windows_.makeFloating(*view, WindowSystem::Listing::hidden);
    windows_.setAcceptsKeyboard(*view, false);
    view->setGeometry(QRect(QPoint(qRound(frame.x()), qRound(frame.y())), view->size()));
    WindowShape::follow(*view, windows_);
    connect(view, &PreviewView::openRequested, this, [this, path] { launcher_.open(path); });
    connect(view, &PreviewView::closeRequested, this, [this] { close(true); });
    // Clear before it shows, or it would flash at full strength; the fade starts from this value.
    view->setWindowOpacity(0);
    view->show();
    view->enter();
    auto* fade = new QPropertyAnimation(view, "windowOpacity", view);
    fade->setDuration(160);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    panel_ = view;
    qApp->installEventFilter(this);
    emit opened();
}

void ImagePreview::close(bool animated) {
    qApp->removeEventFilter(this);
    PreviewView* view = panel_;
    if (!view) return;
    // Cleared before closed() is emitted, so its receivers find no open preview and a second
    // close() returns early.
    panel_ = nullptr;
    closedAt_ = clock_.now();
    if (animated) fadeOut(view);
    else view->close();
    emit closed();
}

void ImagePreview::fadeOut(PreviewView* view) {
    // Without a start value the fade begins at the present opacity, so closing halfway through the
    // opening does not jump.
    auto* fade = new QPropertyAnimation(view, "windowOpacity", view);
    fade->setDuration(140);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, view, &QWidget::close);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ImagePreview::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || !panel_)
        return false;
    // Escape closes what the user sees: one unseen is let go, and the key goes on.
    const bool seen = panel();
    close(seen);
    return seen;
}

}  // namespace quillaro::app
