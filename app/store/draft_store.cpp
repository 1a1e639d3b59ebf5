/*
 * Holds the drafts in a map and mirrors it to a JSON file. The constructor reads the file; after
 * that a save changes the map and restarts a timer, and when the timer fires a copy of the map
 * goes to the serial queue, which writes it. flush and writeAgain skip the timer, and clearAll
 * cancels it before deleting the file. A pending_ of 0 means that no timer is waiting.
 */
#include "app/store/draft_store.h"

#include <QCoreApplication>

#include <cerrno>
#include <system_error>

#include "core/base/text.h"
#include "core/json/json_value.h"
#include "core/model/state_file.h"

namespace quillaro::app {

namespace {

using DraftMap = std::map<QString, Draft>;

std::string utf8(const QString& text) { return text.toStdString(); }

// Begins with "chat:" like the agents' keys, so keptInFile has to test for this longer prefix as
// well.
const QString kDemoChat = QStringLiteral("chat:demo:");

JSONValue toJSON(const Draft& draft) {
    JSONValue::Object members{{"text", JSONValue::string(utf8(draft.text))}};
    if (draft.pasted) members.push_back({"pasted", JSONValue::string(utf8(*draft.pasted))});
    JSONValue::Array files;
    for (const QString& file : draft.files) files.push_back(JSONValue::string(utf8(file)));
    // Written even when the list is empty, because draftFrom refuses a draft without "files";
    // "pasted" may be left out.
    members.push_back({"files", JSONValue::array(std::move(files))});
    return JSONValue::object(std::move(members));
}

// All or nothing: one member of the wrong type rejects the whole draft. A missing or null "pasted"
// reads as no pasted block.
std::optional<Draft> draftFrom(const JSONValue& value) {
    const JSONValue* text = value.get("text");
    const JSONValue* files = value.get("files");
    if (!text || !text->isString() || !files || !files->isArray()) return std::nullopt;
    Draft draft;
    draft.text = QString::fromStdString(*text->stringValue());
    if (const JSONValue* pasted = value.get("pasted"); pasted && !pasted->isNull()) {
        if (!pasted->isString()) return std::nullopt;
        draft.pasted = QString::fromStdString(*pasted->stringValue());
    }
    for (const JSONValue& file : *files->arrayValue()) {
        if (!file.isString()) return std::nullopt;
        draft.files.append(QString::fromStdString(*file.stringValue()));
    }
    return draft;
}

// Every whole draft of the file; anything unreadable in it marks the file
// damaged, so the first write keeps it aside as "drafts.json.bad".
DraftMap readDrafts(StateFile& file) {
    auto data = file.read();
    if (!data || !*data) return {};
    auto json = JSONValue::parseData(**data);
    if (!json || !json->isObject()) {
        file.markDamaged();
        return {};
    }
    DraftMap drafts;
    for (const auto& member : *json->objectPairs()) {
        auto draft = draftFrom(member.value);
        if (!draft) file.markDamaged();
        // A demo chat's, written by an older build, goes with the next write.
        else if (QString key = QString::fromStdString(member.key); DraftStore::keptInFile(key)) drafts[key] = std::move(*draft);
    }
    return drafts;
}

// Failures are logged and left for the next save to retry; the drafts stay in memory.
void writeDrafts(StateFile& file, const DraftMap& drafts) {
    JSONValue::Object members;
    for (const auto& [key, draft] : drafts)
        if (DraftStore::keptInFile(key)) members.push_back({utf8(key), toJSON(draft)});
    (void)file.write(JSONValue::object(std::move(members)).compact());
}

Status deleteDrafts(const std::filesystem::path& file) {
    std::error_code error;
    // Removing a file that isn't there is no error for this call, so clearing twice succeeds.
    std::filesystem::remove(file, error);
    if (error) return systemError("Couldn't delete the drafts", error.value());
    return success();
}

}  // namespace

bool Draft::isEmpty() const {
    return trimmed(utf8(text)).empty() && (!pasted || pasted->isEmpty()) && files.isEmpty();
}

QString withGivenBack(const QString& message, const QString& draftText) {
    // Only the test trims; the draft itself is kept as typed. "Hi" given back before "next"
    // becomes "Hi", an empty line, "next".
    return draftText.trimmed().isEmpty() ? message : message + QStringLiteral("\n\n") + draftText;
}

QString DraftStore::chatKey(const SessionKey& chat) {
    return QStringLiteral("chat:") + QString::fromUtf8(rawValue(chat.agent).data()) + u':' +
           QString::fromStdString(chat.id);
}

QString DraftStore::demoChatKey(const std::string& id) { return kDemoChat + QString::fromStdString(id); }

bool DraftStore::keptInFile(const QString& key) {
    if (key == barKey) return true;
    // Takes off the popup's prefix so that both forms meet one test: "bar:chat:a:1" is judged as
    // "chat:a:1" and kept, while "bar:chat:demo:1" is not.
    const QStringView chat = key.startsWith(barKey + u':') ? QStringView(key).mid(barKey.size() + 1) : QStringView(key);
    return chat.startsWith(u"chat:") && !chat.startsWith(kDemoChat);
}

// Members are initialised in the order the class declares them, so file_ must stay before drafts_,
// and ownQueue_ before io_, which may refer to it.
DraftStore::DraftStore(std::filesystem::path file, Scheduler& scheduler, SerialQueue* io, QObject* parent)
    : QObject(parent),
      file_(std::make_shared<StateFile>(std::move(file))),
      scheduler_(scheduler),
      ownQueue_(io ? nullptr : std::make_unique<SerialQueue>("quillaro.drafts")),
      io_(io ? *io : *ownQueue_),
      drafts_(readDrafts(*file_)) {
    // Without an application object there is no quit signal, and the destructor's flush does the
    // last write.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DraftStore::flush);
}

DraftStore::~DraftStore() { flush(); }

std::optional<Draft> DraftStore::draft(const QString& key) const {
    auto found = drafts_.find(key);
    if (found == drafts_.end()) return std::nullopt;
    return found->second;
}

void DraftStore::save(const QString& key, const Draft& draft) {
    if (draft.isEmpty()) {
        // Nothing was stored under the key, so nothing changed and no write is due.
        if (drafts_.erase(key) == 0) return;
    } else {
        drafts_[key] = draft;
    }
    if (keptInFile(key)) writeSoon();
}

void DraftStore::giveBack(const QString& key, const QString& message) {
    Draft draft = this->draft(key).value_or(Draft{});
    draft.text = withGivenBack(message, draft.text);
    // Saved before the signal, so a receiver that asks for the draft gets the joined text.
    save(key, draft);
    emit givenBack(key, message);
}

Status DraftStore::clearAll() {
    // A timer left running would write the file again after it was deleted.
    scheduler_.cancel(pending_);
    pending_ = 0;
    drafts_.clear();
    // Behind any write already queued, so that the file stays gone.
    Status deleted = success();
    io_.sync([&] { deleted = deleteDrafts(file_->path()); });
    return deleted;
}

void DraftStore::flush() {
    if (pending_ == 0) return;
    scheduler_.cancel(pending_);
    queueWrite();
    // The queue runs its jobs in order, so waiting for this empty one waits for the write queued
    // just before it.
    io_.sync([] {});
}

void DraftStore::writeAgain() {
    scheduler_.cancel(pending_);
    queueWrite();
}

void DraftStore::writeSoon() {
    // Restarting the timer joins quick changes into one write: saves at 0 and 0.3 s are written
    // once, at 0.7 s.
    scheduler_.cancel(pending_);
    pending_ = scheduler_.after(writeDelay, [this] { queueWrite(); });
}

void DraftStore::queueWrite() {
    pending_ = 0;
    // The job owns a copy of the map and a share of the file, so the map can go on changing while
    // it runs.
    io_.async([file = file_, drafts = drafts_] { writeDrafts(*file, drafts); });
}

}  // namespace quillaro::app
