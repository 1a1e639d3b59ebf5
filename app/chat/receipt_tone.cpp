/*
 * Searches the lowercased notice for failure fragments; the space in "no " matters: "No reply"
 * counts as bad, "Nothing sent" does not.
 */
#include "app/chat/receipt_tone.h"

#include <QStringList>

namespace quillaro::app::ReceiptTone {

bool isBad(const QString& text) {
    static const QStringList fragments{"isn't", "couldn't", "can't", "no ", "not ", "failed", "unavailable", "hasn't"};
    const QString lower = text.toLower();
    for (const QString& fragment : fragments)
        if (lower.contains(fragment)) return true;
    return false;
}

}  // namespace quillaro::app::ReceiptTone
