// Picking files to attach with the desktop's file dialog: several files, no
// folders, kept into the attachments folder in the order chosen.
#pragma once

#include <QStringList>

class QWidget;

namespace quillaro::app {

class Attachments;

// Runs the dialog modally, opened in `folder` (the chat's project) or, when
// that is empty or gone, the home folder; the empty list when it is cancelled.
QStringList pickAttachments(const Attachments& attachments, const QString& folder, QWidget* parent = nullptr);

}  // namespace quillaro::app
