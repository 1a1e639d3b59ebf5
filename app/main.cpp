// Quillaro: the desktop application. It runs the session service in-process
// and shows the popup, tray item, panel and windows.
#include <QApplication>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillaro"));
    return app.exec();
}
