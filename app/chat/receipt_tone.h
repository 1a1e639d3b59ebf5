// ReceiptTone: whether a one-line notice reads as a failure, which colours it
// amber instead of green.
#pragma once

#include <QString>

namespace quillaro::app::ReceiptTone {

bool isBad(const QString& text);

}  // namespace quillaro::app::ReceiptTone
