// Picking files to attach with the desktop's file dialog: several files, no
// folders, kept into the attachments folder in the order chosen.
#pragma once

#include <QStringList>

class QWidget;

namespace quillaro::app {

class Attachments;

// Runs the dialog modally; the empty list when it is cancelled.
QStringList pickAttachments(const Attachments& attachments, QWidget* parent = nullptr);

}  // namespace quillaro::app
