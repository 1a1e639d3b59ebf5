/*
 * Asks the user for files in a modal dialog and returns the paths to attach, as Attachments::keep
 * gives them.
 */
#include "app/attachments/attachment_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "app/attachments/attachments.h"

namespace quillaro::app {

QStringList pickAttachments(const Attachments& attachments, const QString& folder, QWidget* parent) {
    // Never the program's own working folder, which means nothing to the user.
    const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
    QFileDialog dialog(parent, QObject::tr("Choose images, PDFs or any files to send"), start);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Attach"));
    if (dialog.exec() != QDialog::Accepted) return {};
    // The copying runs on this thread, so a large choice delays the return after the dialog
    // closes.
    return attachments.keep(dialog.selectedFiles());
}

}  // namespace quillaro::app
