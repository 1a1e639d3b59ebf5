#include "app/popup/folder_picker.h"

#include <QDir>
#include <QFileDialog>

namespace quillaro::app {

std::optional<QString> pickProjectFolder(QWidget* parent) {
    // From the home folder, where projects are found: the folder the app
    // was started in (its build folder, "/" from a desktop entry) is none of the user's.
    QFileDialog dialog(parent, QStringLiteral("Pick the project folder for the new chat"), QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

}  // namespace quillaro::app
