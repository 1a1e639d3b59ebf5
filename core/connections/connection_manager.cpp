/*
 * Connects agents to Quillaro by editing their settings files, and reports how each connection
 * stands. Previewing and applying run the same planning step, which reads the file, computes the
 * new document and returns the change with the snapshot it was based on. Applying backs up the old
 * text, then replaces or deletes the file only if it still matches that snapshot, and plans afresh
 * when another program got in between. A record per agent, guarded by lock_ and saved after each
 * update, keeps whether the file was created here and the gateCommands choice.
 */
#include "core/connections/connection_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "core/base/file_io.h"
#include "core/base/system_log.h"
#include "core/base/text.h"
#include "core/connections/connection_error.h"
#include "core/connections/hook_catalog.h"
#include "core/connections/toml_document.h"
#include "core/json/json_coding.h"
#include "core/json/json_splice.h"

namespace quillaro {
namespace fs = std::filesystem;
namespace {

// "connectedAt" in the record file counts from 2001-01-01 00:00:00 UTC.
constexpr double kSeconds1970To2001 = 978'307'200.0;

// The form every rewritten settings file takes, and the one the diff compares.
std::string printed(const JSONValue& document) { return document.pretty(0) + "\n"; }

// What is in a but not in b, in order: {x, y} against {y, z} gives {x}. std::set_difference needs
// sorted input, which std::set provides.
std::vector<std::string> difference(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// The change from the file as read (`oldDocument` absent: missing or blank)
// to `newDocument`. Only the parts that differ are rewritten; the diff
// compares both documents in printed form, so the user's layout never shows
// in it. A new text that does not read back as `newDocument` is refused.
Result<ConfigChange> describe(AgentKind kind, const fs::path& path, const ConnectionFiles::Snapshot& read,
                              const std::optional<JSONValue>& oldDocument, const JSONValue& newDocument,
                              const HookConfigEditor& editor, const ConnectionManager::Splice& splice) {
    ConfigChange change;
    change.agent = kind;
    change.path = path;
    // A file of white space only is still the user's: it is backed up, and
    // never taken for one the system created.
    change.fileExisted = read.exists;
    change.before = read.bytes;
    if (!oldDocument) {
        change.after = printed(newDocument);
        change.diff = LineDiff::diff("", change.after);
    } else {
        change.after = splice(change.before, *oldDocument, newDocument);
        if (newDocument != *oldDocument) change.diff = LineDiff::diff(printed(*oldDocument), printed(newDocument));
    }
    // Read back as the agent will read it: keys once each, as the file was read.
    if (auto written = JSONValue::parseDataWithUniqueKeys(change.after); !written || *written != newDocument)
        return ConnectionError::writeFailed(path, "its edited text did not read back as the settings Quillaro meant to write");
    const auto oldEvents = oldDocument ? editor.installedEvents(*oldDocument) : std::set<std::string>{};
    const auto newEvents = editor.installedEvents(newDocument);
    // Swapping the arguments turns what was gained into what was lost: going from {A, B} to {B, C}
    // adds C and removes A.
    change.addedEvents = difference(newEvents, oldEvents);
    change.removedEvents = difference(oldEvents, newEvents);
    const auto oldExtras = oldDocument ? editor.installedExtras(*oldDocument) : std::set<std::string>{};
    const auto newExtras = editor.installedExtras(newDocument);
    change.addedExtras = difference(newExtras, oldExtras);
    change.removedExtras = difference(oldExtras, newExtras);
    return change;
}

// lstat looks at the path itself, so a symbolic link counts even when its target is missing.
bool anythingAt(const fs::path& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// Links are resolved before the clean-up because a write makes its temporary file in the link
// target's folder, not beside the link.
ConnectionManager::ConnectionManager(QuillaroPaths paths, std::optional<AgentDetector> detector,
                                     std::optional<fs::path> bundledHelper, const Clock& clock)
    : paths_(paths),
      home_(paths.agentsHome()),
      detector_(detector ? std::move(*detector) : AgentDetector(paths.agentsHome())),
      clock_(clock),
      files_(paths, std::move(bundledHelper), clock) {
    load();
    // What a kill left of an earlier run's writes into the agents' settings.
    for (AgentKind kind : kAllAgents) removeStaleTemporariesOf(resolvingLinks(configURL(kind)));
}

fs::path ConnectionManager::configURL(AgentKind kind) const {
    return HookConfigEditor::forAgent(kind).configURL(home_);
}

// Works out the connecting edit without writing anything. previewConnect and connect both come
// through here, so what is shown and what is applied are computed alike.
Result<ConnectionManager::Plan> ConnectionManager::planConnect(AgentKind kind, bool gateCommands) const {
    const HookConfigEditor& editor = HookConfigEditor::forAgent(kind);
    const fs::path path = editor.configURL(home_);
    // An agent whose settings file exists can be connected whatever detection finds.
    if (!detector_.detect(kind).installed && !anythingAt(path)) return ConnectionError::notInstalled(kind);
    auto read = files_.read(path);
    if (!read) return read.error();
    auto oldDocument = ConnectionFiles::document(*read, path);
    if (!oldDocument) return oldDocument.error();
    // The entries always run the installed helper copy, never the bundled one,
    // and name Quillaro's home when it is not the agents' own.
    const fs::path helper = paths_.helperPath();
    const auto quillaroHome = paths_.home() == paths_.agentsHome() ? std::nullopt : std::optional(paths_.home());
    // install takes the optional itself, so a missing or blank settings file is a valid start.
    auto newDocument = editor.install(*oldDocument, HookCatalog::specs(kind, gateCommands), [&](const std::string& event) {
        return HookCatalog::command(helper, kind, event, quillaroHome);
    });
    if (!newDocument) return newDocument.error();
    auto change = describe(kind, path, *read, *oldDocument, *newDocument, editor, splice);
    if (!change) return change.error();
    // The snapshot travels with the change so that apply can compare the file on disk with the
    // very version this edit was computed from.
    Plan plan{std::move(*change), std::move(*read)};
    // Permissions matter only when the file would be rewritten: a read-only file that already
    // holds the wanted entries is not refused.
    if (!plan.change.isNoChange())
        if (Status writable = ConnectionFiles::checkWritable(plan.read, path); !writable) return writable.error();
    return plan;
}

// The detector is not asked, so an agent that has since been uninstalled can still be
// disconnected.
Result<ConnectionManager::Plan> ConnectionManager::planDisconnect(AgentKind kind) const {
    const HookConfigEditor& editor = HookConfigEditor::forAgent(kind);
    const fs::path path = editor.configURL(home_);
    auto read = files_.read(path);
    if (!read) return read.error();
    auto oldDocument = ConnectionFiles::document(*read, path);
    if (!oldDocument) return oldDocument.error();
    // For a missing or blank file there are no entries to take out, so the change keeps its empty
    // texts and names only the agent and the path.
    Plan plan;
    plan.change.agent = kind;
    plan.change.path = path;
    if (*oldDocument) {
        const JSONValue newDocument = editor.remove(**oldDocument);
        auto change = describe(kind, path, *read, *oldDocument, newDocument, editor, splice);
        if (!change) return change.error();
        plan.change = std::move(*change);
        // A file the system created and that holds nothing else any more is deleted.
        auto recorded = record(kind);
        // Without a record the file counts as the user's and is kept, even as an empty shell.
        // Clearing the new text is the mark by which apply deletes instead of writing.
        if (recorded && recorded->createdFile && editor.isEmptyShell(newDocument)) {
            plan.change.after.clear();
            plan.change.diff = LineDiff::diff(printed(**oldDocument), "");
        }
    }
    plan.read = std::move(*read);
    if (!plan.change.isNoChange())
        if (Status writable = ConnectionFiles::checkWritable(plan.read, path); !writable) return writable.error();
    return plan;
}

Result<ConfigChange> ConnectionManager::previewConnect(AgentKind kind, bool gateCommands) const {
    auto plan = planConnect(kind, gateCommands);
    if (!plan) return plan.error();
    return std::move(plan->change);
}

Result<ConfigChange> ConnectionManager::previewDisconnect(AgentKind kind) const {
    auto plan = planDisconnect(kind);
    if (!plan) return plan.error();
    return std::move(plan->change);
}

// A null preview accepts any plan. The new text is compared as well as the old one, so connecting
// with another gateCommands value than the one previewed is refused if it changes the result, even
// though the file itself stayed the same.
Status ConnectionManager::matchesPreview(const ConfigChange& fresh, const ConfigChange* previewed) {
    if (!previewed) return success();
    if (fresh.path != previewed->path || fresh.fileExisted != previewed->fileExisted ||
        fresh.before != previewed->before || fresh.after != previewed->after)
        return ConnectionError::changedSincePreview(fresh.path);
    return success();
}

Result<ConfigChange> ConnectionManager::apply(Plan plan) const {
    ConfigChange& change = plan.change;
    // This must come before the backup, or each repeated connect would add a needless copy and in
    // time push out an older one that matters.
    if (change.isNoChange()) return std::move(change);
    auto backup = files_.backUp(change);
    if (!backup) return backup.error();
    // Empty text means delete. An ordinary edit can't be mistaken for that, since describe refuses
    // a text that does not read back as JSON.
    Status written = change.after.empty() ? files_.remove(change.path, plan.read)
                                          : files_.write(change.after, change.path, plan.read);
    if (!written) {
        // The backup of a version that was never replaced is no backup.
        if (*backup && written.error().code == ConnectionError::kChangedWhileWriting) ::unlink((*backup)->c_str());
        return written.error();
    }
    change.backup = *backup;
    return std::move(change);
}

// The plan comes as a function because each attempt has to read and compute afresh; the old plan's
// snapshot would fail the comparison again. When a preview was given and the other program altered
// the contents, the next round ends at matchesPreview with kChangedSincePreview, so an edit the
// user has not seen is not applied.
Result<ConfigChange> ConnectionManager::applyAgain(const std::function<Result<Plan>()>& plan,
                                                   const ConfigChange* previewed) const {
    // Another program (the agent itself, when the user allows something for
    // good) may rewrite the file while we do: its write is never lost, we
    // read it again and start over.
    for (int attempt = 1;; ++attempt) {
        auto planned = plan();
        if (!planned) return planned.error();
        if (Status same = matchesPreview(planned->change, previewed); !same) return same.error();
        auto applied = apply(std::move(*planned));
        if (applied || applied.error().code != ConnectionError::kChangedWhileWriting) return applied;
        if (attempt == kWriteAttempts) return applied.error();
    }
}

Result<ConfigChange> ConnectionManager::connect(AgentKind kind, bool gateCommands, const ConfigChange* previewed) {
    // The helper goes first: if it can't be installed, the settings file is left untouched and
    // gets no entries for a command that isn't there. It runs even when the settings need no
    // change, so connecting again mends a damaged copy.
    if (Status helper = files_.installHelperIfNeeded(); !helper) return helper.error();
    auto change = applyAgain([&] { return planConnect(kind, gateCommands); }, previewed);
    if (!change) return change;
    // Nothing was written, so this run can't tell who created the file. An existing record keeps
    // its createdFile, and a new one gets false, so that a later disconnect won't delete the file.
    if (change->isNoChange()) remember(kind, false, gateCommands, true);
    else remember(kind, !change->fileExisted, gateCommands, false);
    return change;
}

Result<ConfigChange> ConnectionManager::disconnect(AgentKind kind, const ConfigChange* previewed) {
    auto change = applyAgain([&] { return planDisconnect(kind); }, previewed);
    if (!change) return change;
    // Reached only after success, so a failed disconnect can be tried again with createdFile still
    // known.
    forget(kind);
    return change;
}

// The first finding wins, so the order matters: an unreadable file, then no entries at all, then
// hooks switched off, and only then entries or a helper that are missing.
ConnectionStatus ConnectionManager::status(AgentKind kind, bool gateCommands) const {
    const HookConfigEditor& editor = HookConfigEditor::forAgent(kind);
    DetectedAgent detected = detector_.detect(kind);
    ConnectionStatus status;
    status.kind = kind;
    status.evidence = std::move(detected.evidence);
    status.configPath = editor.configURL(home_).string();

    auto document = files_.readDocument(status.configPath);
    if (!document) {
        status.state = ConnectionState::unreadable(document.error().message);
        return status;
    }
    const auto present = *document ? editor.installedEvents(**document) : std::set<std::string>{};
    if (present.empty()) {
        status.state = detected.installed ? ConnectionState::disconnected() : ConnectionState::notInstalled();
        return status;
    }
    // Codex has a switch outside the file that holds the entries. It is asked before the entries
    // are judged, since even a complete set does not run while hooks are off.
    if (kind == AgentKind::codex) {
        status.notes.push_back(kCodexNote);
        if (auto state = codexHooksState()) {
            status.state = std::move(*state);
            return status;
        }
    }
    if (auto reason = editor.disabledReason(**document)) {
        status.state = ConnectionState::hooksDisabled(*reason);
        return status;
    }
    auto recorded = record(kind);
    std::vector<std::string> missing;
    // The recorded gateCommands wins over the argument because the entries were made with it;
    // checking against the other set could report events as missing that were never asked for.
    for (const auto& spec : HookCatalog::specs(kind, recorded ? recorded->gateCommands : gateCommands))
        if (!present.count(spec.event)) missing.push_back(spec.event);
    // The helper is listed like an event: with every event present but no executable copy, the
    // state is needsReconnect with "helper" alone, and connecting again installs it.
    if (!isExecutableFile(paths_.helperPath())) missing.push_back("helper");
    status.state = missing.empty() ? ConnectionState::connected() : ConnectionState::needsReconnect(std::move(missing));
    return status;
}

std::vector<ConnectionStatus> ConnectionManager::allStatuses(const std::map<AgentKind, bool>& gateCommands) const {
    std::vector<ConnectionStatus> all;
    for (AgentKind kind : kAllAgents) {
        auto flag = gateCommands.find(kind);
        // An agent that is not in the map counts as true.
        all.push_back(status(kind, flag == gateCommands.end() || flag->second));
    }
    return all;
}

// An absent result means that nothing here speaks against the hooks running, and status goes on
// with its other checks.
std::optional<ConnectionState> ConnectionManager::codexHooksState() const {
    auto cannotRead = [](const std::string& reason) {
        return ConnectionState::cannotTell("Quillaro can't read ~/.codex/config.toml (" + reason +
                                           "), so it can't tell whether Codex runs its hooks. If Codex starts, they are on.");
    };
    auto text = readSmallFile(home_ / ".codex/config.toml", size_t(ConnectionFiles::kMaxSettingsBytes));
    // Tested before the general failure because a file over the limit does exist and may turn
    // hooks off. Other read failures, such as a missing file, count as no setting.
    if (!text && text.error().code == EFBIG) return cannotRead(ConnectionFiles::tooLargeReason());
    if (!text) return std::nullopt;
    auto config = TOMLDocument::parse(*text);
    // Codex may read what this reader cannot (a newer TOML): whether its
    // hooks run is then not known here, which is not the same as off.
    if (!config) return cannotRead(config.error().message);
    // Either key can turn hooks off. A true value does not end the loop: hooks = true with
    // codex_hooks = false still gives hooksDisabled.
    for (const char* key : {"hooks", "codex_hooks"}) {
        switch (config->switchAt({"features", key})) {
            case TOMLDocument::Switch::off:
                return ConnectionState::hooksDisabled(
                    std::string("Hooks are turned off in ~/.codex/config.toml ([features] ") + key + " = false). Set it to true.",
                    std::string("[features]\n") + key + " = true");
            case TOMLDocument::Switch::notABoolean:
                return ConnectionState::cannotTell(std::string("[features] ") + key +
                                                   " in ~/.codex/config.toml is neither true nor false, so Quillaro "
                                                   "can't tell whether Codex runs its hooks. If Codex starts, they are on.");
            case TOMLDocument::Switch::on:
            case TOMLDocument::Switch::missing: break;
        }
    }
    return std::nullopt;
}

std::optional<ConnectionManager::Record> ConnectionManager::record(AgentKind kind) const {
    std::lock_guard guard(lock_);
    auto found = records_.find(std::string(cliName(kind)));
    if (found == records_.end()) return std::nullopt;
    return found->second;
}

void ConnectionManager::remember(AgentKind kind, bool created, bool gate, bool keepOriginal) {
    {
        std::lock_guard guard(lock_);
        // try_emplace leaves an existing entry alone, so connecting again keeps the first
        // connectedAt while gateCommands takes the latest value.
        auto [entry, isNew] = records_.try_emplace(std::string(cliName(kind)));
        if (isNew) entry->second.connectedAt = clock_.now();
        if (isNew || !keepOriginal) entry->second.createdFile = created;
        entry->second.gateCommands = gate;
    }
    // Called after the block has released lock_, because save takes that lock itself.
    save();
}

void ConnectionManager::forget(AgentKind kind) {
    {
        std::lock_guard guard(lock_);
        records_.erase(std::string(cliName(kind)));
    }
    save();
}

// Writes the records out again and mends the helper if an agent's entries are in place. The agents
// share one helper copy, so the first match settles it.
Status ConnectionManager::restoreOwnFiles() const {
    save();
    for (AgentKind kind : kAllAgents) {
        const ConnectionState state = status(kind, true).state;
        if (state.is<ConnectionState::Connected>() || state.is<ConnectionState::NeedsReconnect>())
            return files_.installHelperIfNeeded();
    }
    return success();
}

void ConnectionManager::load() {
    auto bytes = readFile(paths_.connectionsFile());
    if (!bytes) return;
    auto document = JSONValue::parseData(*bytes);
    if (!document || !document->isObject()) return;
    // Filled aside and moved in at the end, so an early return leaves records_ as it was.
    std::map<std::string, Record> loaded;
    // One bad entry discards the whole file.
    for (const auto& [name, value] : *document->objectPairs()) {
        Record entry;
        double since2001 = 0;
        JSONObjectReader reader(value);
        reader.required("connectedAt", since2001)
            .required("createdFile", entry.createdFile)
            .required("gateCommands", entry.gateCommands);
        if (!reader.ok()) return;
        // Back to seconds since 1970: 0 in the file becomes 978307200. save subtracts the same
        // amount.
        entry.connectedAt = since2001 + kSeconds1970To2001;
        loaded[name] = entry;
    }
    std::lock_guard guard(lock_);
    records_ = std::move(loaded);
}

// saveLock_ is held from the copy to the end of the write, so of two saves the later one also
// writes the later records. lock_ covers only the copy, so readers of the records don't wait for
// the disk.
void ConnectionManager::save() const {
    std::lock_guard saving(saveLock_);
    std::map<std::string, Record> copy;
    {
        std::lock_guard guard(lock_);
        copy = records_;
    }
    JSONValue document = JSONValue::object();
    for (const auto& [name, entry] : copy) {
        document.set(name, JSONObjectBuilder()
                               .add("connectedAt", entry.connectedAt - kSeconds1970To2001)
                               .add("createdFile", entry.createdFile)
                               .add("gateCommands", entry.gateCommands)
                               .build());
    }
    // The records in memory stay as they are whatever happens on disk.
    // Nothing is written to a state folder that cannot be used (another user's).
    Status saved = paths_.ensureDirectories();
    if (saved) saved = writeFileAtomically(paths_.connectionsFile(), document.written(), 0600);
    // A failure is logged and not returned, so a connect or disconnect that already changed the
    // settings still counts as done.
    if (!saved) logToSystem("could not save " + paths_.connectionsFile().filename().string() + ": " + saved.error().message);
}

}  // namespace quillaro
