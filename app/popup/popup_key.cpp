#include "app/popup/popup_key.h"

namespace quillaro::app {

QString PopupKey::chars() const {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QChar(u'a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QChar(u'0' + (key - Qt::Key_0));
    if (key == Qt::Key_Period) return QStringLiteral(".");
    return text;
}

}  // namespace quillaro::app
