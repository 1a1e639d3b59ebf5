#include "app/attachments/attachment_picker.h"

#include <QFileDialog>

#include "app/attachments/attachments.h"

namespace quillaro::app {

QStringList pickAttachments(const Attachments& attachments, QWidget* parent) {
    QFileDialog dialog(parent, QObject::tr("Choose images, PDFs or any files to send"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Attach"));
    if (dialog.exec() != QDialog::Accepted) return {};
    return attachments.keep(dialog.selectedFiles());
}

}  // namespace quillaro::app
