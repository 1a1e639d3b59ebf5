// AllowConfirm: the second press that a risky or shortened command takes
// before the chat's permission card or the panel's Return key allows it. The
// first press arms Allow for that very request (same chat, same command and
// title) for four seconds; a press within them allows. The popup's row keeps
// its own arming, with its sound and shake. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "app/base/scheduler.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class AllowConfirm : public QObject {
    Q_OBJECT
public:
    static constexpr double kDisarmAfter = 4.0;

    // One permission request: the same chat asking the same thing.
    struct Request {
        UUID chat;
        std::optional<QString> command;
        std::optional<QString> title;
        bool operator==(const Request&) const = default;
    };
    static Request requestOf(const Session& chat);

    explicit AllowConfirm(Scheduler& scheduler, QObject* parent = nullptr);
    ~AllowConfirm() override;

    // True when this press allows the chat's waiting request: it needs no
    // second press (nor does the place it is shown in, `shownInPart` false),
    // or this is the second. False when the press armed.
    bool press(const Session& chat, bool shownInPart = false);
    // The chat's waiting request is armed.
    bool armed(const Session& chat) const;
    bool isArmed() const { return armed_.has_value(); }
    void disarm();

signals:
    void changed();

private:
    Scheduler& scheduler_;
    std::optional<Request> armed_;
    Scheduler::Handle disarmTask_ = 0;
};

}  // namespace quillaro::app
