/*
 * Answers the shell's calls with a single widget holding two labels, one for the summary and one
 * for the latest notice. Opening goes through openPanel, which reads the summary again before
 * showing; closing hides the widget, so both labels keep their text.
 */
#include "app/windows/placeholder_windows.h"

#include <QVBoxLayout>

namespace quillaro::app {

PlaceholderWindows::PlaceholderWindows(std::function<QString()> summary)
    : summary_(std::move(summary)), window_(std::make_unique<QWidget>()) {
    window_->setWindowTitle(QStringLiteral("Quillaro"));
    window_->resize(440, 160);
    auto* layout = new QVBoxLayout(window_.get());
    text_ = new QLabel(window_.get());
    notice_ = new QLabel(window_.get());
    for (QLabel* label : {text_, notice_}) {
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
}

bool PlaceholderWindows::popupVisible() const { return window_->isVisible(); }

void PlaceholderWindows::togglePopup() {
    if (popupVisible()) dismissPopup(true);
    else openPanel();
}

void PlaceholderWindows::openPanel() {
    refresh();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void PlaceholderWindows::dismissPopup(bool) { window_->hide(); }

// Without a summary function the line is empty, since calling an empty one would throw.
void PlaceholderWindows::refresh() { text_->setText(summary_ ? summary_() : QString()); }

void PlaceholderWindows::flash(const QString& text) {
    // Stays until another flash or session replaces it.
    notice_->setText(text);
    openPanel();
}

void PlaceholderWindows::openSessionWindow(const quillaro::UUID& chat, const QRectF&) {
    notice_->setText(QString::fromStdString(chat.uuidString()));
    openPanel();
}

}  // namespace quillaro::app
