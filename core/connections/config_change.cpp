/*
 * Turns a change into a JSON summary, working out the changed and deletesFile flags from its
 * texts.
 */
#include "core/connections/config_change.h"

#include "core/json/json_coding.h"

namespace quillaro {

JSONValue summaryJSON(const ConfigChange& change) {
    std::optional<std::string> backup;
    if (change.backup) backup = change.backup->string();
    // An empty `after` means deletion only where the file existed; otherwise there was nothing to
    // delete.
    return JSONObjectBuilder()
        .add("agent", change.agent)
        .add("path", change.path.string())
        .add("changed", !change.isNoChange())
        .add("fileExisted", change.fileExisted)
        .add("deletesFile", change.fileExisted && change.after.empty())
        .add("addedEvents", change.addedEvents)
        .add("removedEvents", change.removedEvents)
        .add("backup", backup)
        .build();
}

}  // namespace quillaro
