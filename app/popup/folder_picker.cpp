#include "app/popup/folder_picker.h"

#include <QFileDialog>

namespace quillaro::app {

std::optional<QString> pickProjectFolder(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Pick the project folder for the new chat"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

}  // namespace quillaro::app
