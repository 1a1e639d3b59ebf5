#include "app/kit/tab_only_focus.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QEvent>

namespace quillaro::app {

namespace {

void dropClickFocus(QObject* object) {
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setFocusPolicy(Qt::FocusPolicy(button->focusPolicy() & ~Qt::ClickFocus));
}

}  // namespace

TabOnlyFocus::TabOnlyFocus(QWidget* view) : QObject(view) { watch(view); }

void TabOnlyFocus::watch(QObject* object) {
    object->installEventFilter(this);
    dropClickFocus(object);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watch(child);
}

bool TabOnlyFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A widget being made is not yet the button it will be: its polish, before it first shows, tells.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) watch(child);
        break;
    case QEvent::Polish:
        dropClickFocus(watched);
        break;
    default:
        break;
    }
    return false;
}

}  // namespace quillaro::app
