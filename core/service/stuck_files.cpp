/*
 * Keeps a JSON list of files noted as stuck, each known by its path together with device, inode,
 * size and modification time. The constructor loads the list; after that, each change is made
 * under the mutex and written out before the call returns. One field table serves loading and
 * saving, so both use the same names.
 */
#include "core/service/stuck_files.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/json/json_coding.h"

namespace quillaro {
namespace {

// The record holds a few paths: a file far larger is not ours to read whole.
constexpr uint64_t kMaxBytes = 1 << 20;

// The one table of an identity's members, for writing and reading alike.
template <class Identity, class Field>
void eachField(Identity& file, Field&& field) {
    // These names are the stored format: after a rename, entries already on disk would lack the
    // required member and be left out on loading.
    field("path", file.path);
    field("device", file.device);
    field("inode", file.inode);
    field("size", file.size);
    field("modified", file.modifiedSeconds);
    field("modifiedNanoseconds", file.modifiedNanoseconds);
}

}  // namespace

std::optional<StuckFiles::Identity> StuckFiles::Identity::at(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link is recorded under its own path with its target's
    // identity.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return Identity{.path = path,
            .device = int64_t(status.st_dev),
            .inode = int64_t(status.st_ino),
            .size = int64_t(status.st_size),
            .modifiedSeconds = int64_t(status.st_mtim.tv_sec),
            .modifiedNanoseconds = int64_t(status.st_mtim.tv_nsec)};
}

StuckFiles::StuckFiles(std::filesystem::path file) : file_(std::move(file), kMaxBytes) {
    auto data = file_.read();
    if (!data || !*data) return;
    auto json = JSONValue::parseData(**data);
    if (!json || !json->arrayValue()) {
        file_.markDamaged();
        return;
    }
    for (const JSONValue& entry : *json->arrayValue()) {
        Identity read;
        JSONObjectReader reader(entry);
        eachField(read, [&](std::string_view key, auto& value) { reader.required(key, value); });
        // Entries are judged one by one: a bad one marks the record as damaged, while the good
        // ones around it still load.
        if (reader.ok()) files_.push_back(std::move(read));
        else file_.markDamaged();
    }
}

// Compares the path alone and, unlike isStuck, changes nothing.
bool StuckFiles::remembers(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return std::any_of(files_.begin(), files_.end(), [&](const Identity& file) { return file.path == path; });
}

// Asking can also forget. If the file was remembered at 400 bytes and `seen` says 500, or `seen`
// is absent, the entry is erased and the list saved, so a later call with the old identity returns
// false too.
bool StuckFiles::isStuck(const std::string& path, const std::optional<Identity>& seen) {
    std::lock_guard lock(mutex_);
    const auto remembered = std::find_if(files_.begin(), files_.end(), [&](const Identity& file) { return file.path == path; });
    if (remembered == files_.end()) return false;
    if (seen && *remembered == *seen) return true;
    files_.erase(remembered);
    save();
    return false;
}

void StuckFiles::remember(const Identity& file) {
    std::lock_guard lock(mutex_);
    // Drops the path's earlier entry, so a file remembered again after a change is known by its
    // newest identity only.
    std::erase_if(files_, [&](const Identity& other) { return other.path == file.path; });
    files_.push_back(file);
    save();
}

void StuckFiles::forget(const std::string& path) {
    std::lock_guard lock(mutex_);
    // erase_if returns how many entries went, so an unknown path causes no write.
    if (std::erase_if(files_, [&](const Identity& file) { return file.path == path; })) save();
}

// The caller holds mutex_. The whole list is written each time, and the list in memory stands
// whether or not the write succeeds.
void StuckFiles::save() {
    JSONValue::Array entries;
    for (const Identity& file : files_) {
        JSONObjectBuilder builder;
        eachField(file, [&](std::string_view key, const auto& value) { builder.add(key, value); });
        entries.push_back(builder.build());
    }
    (void)file_.write(JSONValue::array(std::move(entries)).compact());
}

}  // namespace quillaro
