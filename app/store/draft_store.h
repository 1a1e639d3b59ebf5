// DraftStore: what the user typed but did not send, per chat and for the
// popup's input bar, kept in memory and written to "drafts.json" 0.4 s after
// the last change, and at quit, so an unsent reply survives closing the
// popup, the chat's window or the application.
//
// Keys are opaque: "chat:" + the agent's stored name + ":" + the session id
// for a chat's composer, "bar" for the popup's search (and files and pasted
// text of no chat), and "bar:" + a chat's key for the reply, files and
// pasted block the popup keeps with that chat. A demo chat's drafts
// ("chat:demo:" + its id, and the popup's "bar:" + its id) live in memory
// only: the demo's chats are made afresh at each start, and the file holds
// the user's own drafts alone. Everything but
// the file work runs on the GUI thread. The map is copied there when a write
// is due, and writes and deletes run in order on one serial queue, so the
// file always holds the drafts of one moment and an erase is never undone by
// a write that was already under way.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "app/base/scheduler.h"
#include "core/base/result.h"
#include "core/base/serial_queue.h"
#include "core/model/session_key.h"

namespace quillaro {
class StateFile;
}

namespace quillaro::app {

struct Draft {
    QString text;
    std::optional<QString> pasted;  // a pasted block kept apart from the text
    QStringList files;              // absolute paths of attached files, in order

    // No text but white space and line breaks, no pasted block (an empty one
    // counts as none) and no files.
    bool isEmpty() const;
    bool operator==(const Draft&) const = default;
};

// A message that was sent and then refused, put back in front of what a
// draft holds now; a draft of white space alone gives way to it.
QString withGivenBack(const QString& message, const QString& draftText);

class DraftStore : public QObject {
    Q_OBJECT
public:
    static constexpr double writeDelay = 0.4;
    static inline const QString barKey = QStringLiteral("bar");
    static QString chatKey(const SessionKey& chat);
    // The composer's key for a demo chat, which has no key of its own.
    static QString demoChatKey(const std::string& id);
    // Whether the file holds a key's draft: the bar's and those of the
    // agents' chats (a "chat:" key, bare or after "bar:"), not a demo chat's.
    static bool keptInFile(const QString& key);

    // Reads `file`: every whole draft in it. A damaged file is left as it is
    // until the first write, which keeps it beside as "drafts.json.bad".
    // `io` is the queue the file work runs on (a private one when none is
    // given). A pending change is written when the application quits.
    DraftStore(std::filesystem::path file, Scheduler& scheduler, SerialQueue* io = nullptr, QObject* parent = nullptr);
    ~DraftStore() override;

    std::optional<Draft> draft(const QString& key) const;
    // Stores the draft, or removes the key's draft when it is empty, and
    // writes the file writeDelay seconds after the last change.
    void save(const QString& key, const Draft& draft);
    // A message that was sent and then refused: put back in front of what
    // the key's draft holds now, and told to whoever shows that draft.
    void giveBack(const QString& key, const QString& message);
    // Forgets every draft and deletes the file; fails only when the file is
    // there and cannot be deleted.
    Status clearAll();
    // Writes a pending change now and waits until it is on disk.
    void flush();
    // The state folder was made again under the running app: the drafts it
    // held go back into it at once, not at their next change.
    void writeAgain();

signals:
    // A refused message was put back into the key's draft.
    void givenBack(const QString& key, const QString& message);

private:
    void writeSoon();
    void queueWrite();

    std::shared_ptr<StateFile> file_;  // shared with the writes queued on io_
    Scheduler& scheduler_;
    std::unique_ptr<SerialQueue> ownQueue_;
    SerialQueue& io_;
    std::map<QString, Draft> drafts_;
    Scheduler::Handle pending_ = 0;
};

}  // namespace quillaro::app
