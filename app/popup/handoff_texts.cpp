/*
 * Words a hand-off from the model's phase, stage and save result, and formats counts and
 * unreadable parts. Nothing is kept between calls, so a caller asks again after the model changes.
 * The off phase gives an empty title and subtitle.
 */
#include "app/popup/handoff_texts.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace quillaro::app::HandoffTexts {
namespace {

using Phase = HandoffModel::Phase;

const std::array<QString, 3> kStages{QStringLiteral("Reading the conversation"),
                                     QStringLiteral("Finding files and commands"),
                                     QStringLiteral("Putting it together")};

}  // namespace

QString title(const HandoffModel& model) {
    switch (model.phase()) {
        case Phase::off: return {};
        // The clamp keeps the index within the three stages: a stage of 5 still reads "Putting it
        // together…".
        case Phase::gathering: return kStages[std::clamp(model.stage(), 0, 2)] + QStringLiteral("…");
        case Phase::ready: return QStringLiteral("Handoff ready");
        case Phase::copied: return QStringLiteral("Copied · %1 handoff").arg(model.copiedText());
    }
    return {};
}

QString subtitle(const HandoffModel& model) {
    const auto& chat = model.session();
    // Without a session there is no agent or chat to name, and even the paste hint of the copied
    // phase is left out.
    if (!chat) return {};
    const QString named = displayName(chat->agent) + QStringLiteral(" · ") + chat->title;
    switch (model.phase()) {
        case Phase::off: return {};
        case Phase::gathering: return named;
        case Phase::ready: return QStringLiteral("from ") + named;
        case Phase::copied: return QStringLiteral("Paste it into any agent with Ctrl+V");
    }
    return {};
}

QString saveTitle(const HandoffModel& model) {
    const bool copied = model.phase() == Phase::copied;
    // Unset means no save to report, set but empty a failed save, and anything else the saved
    // name.
    const auto& saved = model.savedName();
    if (!saved) return copied ? QStringLiteral("Save") : QStringLiteral("Save HANDOFF.md");
    if (saved->isEmpty()) return QStringLiteral("Couldn't save");
    return copied ? QStringLiteral("Saved") : QStringLiteral("Saved ") + *saved;
}

QString quickDetail(int lines) { return QString::number(lines) + QStringLiteral(" lines"); }
QString fullDetail(int words) { return QStringLiteral("~") + QString::number(words) + QStringLiteral(" words"); }

QString unreadable(const std::vector<QString>& parts) {
    return QStringList(parts.begin(), parts.end()).join(QLatin1Char('\n'));
}

}  // namespace quillaro::app::HandoffTexts
