#include "hook/held_wait.h"

namespace quillaro {
namespace {

constexpr double kMinimumWait = 595;
constexpr double kMargin = 5;

}  // namespace

double heldEventWait(const QuillaroPaths&) { return kMinimumWait + kMargin; }

}  // namespace quillaro
