// A new chat's folder, picked from the popup with the keys alone: the
// desktop's folder dialog opens in the home folder, where the user's
// projects are, whatever folder the program was started in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <optional>

#include "app/popup/x11/popup_on_x11.h"
#include "app_support/qt_printing.h"
#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

class NewChatFolder : public PopupOnX11 {};

TEST_F(NewChatFolder, TheFolderDialogOpensInTheHomeFolder) {
    // Started somewhere else than home, as from a build folder.
    TempDir elsewhere{"qv-started-in"};
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(elsewhere.path().string())));
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    ASSERT_TRUE(openSpotlight());

    // The dialog runs its own loop: a timer of this one, still running in
    // it, reads where it opened and cancels it.
    std::optional<QString> opened;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    look.start(50);
    // A message sent before a folder is chosen asks for one.
    ASSERT_TRUE(xdotool({"key", "ctrl+n"}));
    ASSERT_TRUE(xdotool({"type", "hi"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(eventually([&] { return opened.has_value(); }));
    EXPECT_EQ(opened.value_or(QString()), QDir(QDir::homePath()).absolutePath());
    QDir::setCurrent(started);
}

}  // namespace
}  // namespace quillaro::testing
