#include "app/settings/hook_change_preview.h"

#include <algorithm>

#include "core/base/home_abbreviated.h"
#include "core/connections/hook_catalog.h"

namespace quillaro::app {

namespace {

// The plan's events in the order the agent's hooks are listed, any others after them.
std::vector<std::string> inCatalogOrder(Agent agent, const std::vector<std::string>& events) {
    std::vector<std::string> ordered;
    for (const QString& known : hookEvents(agent))
        if (std::find(events.begin(), events.end(), known.toStdString()) != events.end())
            ordered.push_back(known.toStdString());
    for (const std::string& event : events)
        if (std::find(ordered.begin(), ordered.end(), event) == ordered.end()) ordered.push_back(event);
    return ordered;
}

// How the title names an entry that is not a hook.
QString extraName(const std::string& key) {
    return key == "statusLine" ? QStringLiteral("the status line") : QString::fromStdString(key);
}

}  // namespace

HookChangePreview HookChangePreview::of(const ConfigChange& plan, bool connecting, const std::filesystem::path& home,
                                        int fileChanges) {
    const Agent agent = agentOf(plan.agent);
    const QString path = QString::fromStdString(homeAbbreviated(plan.path, home));
    const QString tail = QString("  \u2192  ") + QString::fromStdString(std::string(HookCatalog::marker));
    HookChangePreview preview;
    preview.positive = connecting;
    // The hooks, then the other entries that run the helper (Claude Code's status line).
    auto lines = [&](std::vector<std::string> keys, const std::vector<std::string>& extras, bool adds) {
        keys.insert(keys.end(), extras.begin(), extras.end());
        for (const std::string& key : keys)
            preview.lines.push_back({(adds ? QString("+ ") : QString("\u2212 ")) + QString::fromStdString(key) + tail, adds});
    };
    lines(inCatalogOrder(agent, plan.addedEvents), plan.addedExtras, true);
    lines(inCatalogOrder(agent, plan.removedEvents), plan.removedExtras, false);
    const auto count = connecting ? plan.addedEvents.size() : plan.removedEvents.size();
    QString hooks = QString::number(count) + (count == 1 ? " hook" : " hooks");
    // The title accounts for every line listed, the entries beside the hooks too.
    for (const std::string& extra : connecting ? plan.addedExtras : plan.removedExtras)
        hooks += " and " + extraName(extra);
    preview.title = connecting ? QString("Adds %1 to %2").arg(hooks, path)
                               : QString("Removes Quillaro's %1 from %2").arg(hooks, path);
    const QString stands = QStringLiteral(" Nothing was written; this is the change as it stands now.");
    if (fileChanges == 1) preview.changed = QString("%1 changed while this was open.").arg(path) + stands;
    if (fileChanges > 1)
        preview.changed = QString("%1 changed again while this was open (%2 times).").arg(path).arg(fileChanges) + stands;
    return preview;
}

}  // namespace quillaro::app
