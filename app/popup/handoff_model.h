// HandoffModel: turns one chat into a hand-off document for another agent.
// It gathers the document off the GUI thread while a fixed opening timeline
// plays, becomes ready when both are done, reveals the summary rows one by
// one, and copies either rendering to the clipboard. It knows no views: the
// card reads its values and is told of changes through `changed`.
//
// GUI thread only. The document is gathered by a job the caller made on the
// GUI thread (from a snapshot of the chat); a result that comes back after a
// cancel or a newer start is dropped, and so is one for a model that is gone.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/base/scheduler.h"
#include "app/platform/clipboard.h"
#include "app/popup/background_runner.h"
#include "app/store/view_types.h"
#include "core/records/context_document.h"

namespace quillaro::app {

class HandoffModel {
public:
    enum class Phase { off, gathering, ready, copied };

    struct Row {
        int id = 0;
        QString symbol;
        QString label;
        QString text;
        bool failure = false;  // drawn in red

        bool operator==(const Row&) const = default;
    };

    // Reads the chat's record; runs off the GUI thread.
    using Gather = std::function<std::optional<ContextDocument>()>;

    static constexpr double kReadyAfter = 1.75;
    static constexpr double kReadyAfterReduced = 0.15;
    static constexpr double kRowStep = 0.07;
    static constexpr int kMaxRows = 5;
    static constexpr int kLastSaidLength = 90;

    HandoffModel(Scheduler& scheduler, BackgroundRunner& runner, Clipboard& clipboard, const Clock& clock);
    ~HandoffModel();
    HandoffModel(const HandoffModel&) = delete;
    HandoffModel& operator=(const HandoffModel&) = delete;

    // `fail` runs once, on the GUI thread, when no document can be made.
    void start(const Session& chat, Gather gather, bool reduceMotion, std::function<void()> fail);
    void cancel();
    // Ignored unless ready.
    void copy(bool full);
    // The saved file's name; none after a failed save, with the sentence
    // saying why when there is one.
    void noteSaved(std::optional<QString> name, std::optional<QString> error = std::nullopt);

    Phase phase() const { return phase_; }
    bool isReady() const { return phase_ == Phase::ready || phase_ == Phase::copied; }
    // "Quick" or "Full" while copied.
    const QString& copiedText() const { return copied_; }
    int stage() const { return stage_; }
    int rowsShown() const { return rowsShown_; }
    int burst() const { return burst_; }
    double fly() const { return fly_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::optional<Session>& session() const { return session_; }
    int quickLines() const { return quickLines_; }
    int fullWords() const { return fullWords_; }
    // Empty after a failed save, none before the first save of a run.
    const std::optional<QString>& savedName() const { return savedName_; }
    // Why the last save of this run failed; none after a save that worked.
    const std::optional<QString>& saveError() const { return saveError_; }
    const std::vector<QString>& unavailable() const { return unavailable_; }
    const QString& fullText() const { return fullText_; }

    static std::vector<Row> rows(const ContextDocument& document);

    // After every change; `stageChanged` and `phaseChanged` besides, for sounds.
    std::function<void()> changed;
    std::function<void(int stage)> stageChanged;
    std::function<void(Phase phase)> phaseChanged;

private:
    struct Result {
        std::optional<ContextDocument> document;
        QString quick;
        QString full;
    };

    void later(double delay, std::function<void()> action);
    void apply(uint64_t run, Result result, const std::function<void()>& fail);
    void finishIfReady();
    void setPhase(Phase phase, QString copied = {});
    void setStage(int stage);
    void notify();

    Scheduler& scheduler_;
    BackgroundRunner& runner_;
    Clipboard& clipboard_;
    const Clock& clock_;

    Phase phase_ = Phase::off;
    QString copied_;
    int stage_ = 0;
    int rowsShown_ = 0;
    int burst_ = 0;
    double fly_ = 0;
    std::vector<Row> rows_;
    std::optional<Session> session_;
    int quickLines_ = 0;
    int fullWords_ = 0;
    std::optional<QString> savedName_;
    std::optional<QString> saveError_;
    std::vector<QString> unavailable_;

    QString quickText_;
    QString fullText_;
    std::vector<Scheduler::Handle> tasks_;
    bool docReady_ = false;
    bool timelineDone_ = false;
    uint64_t generation_ = 0;
    // Late results hold this weakly: the model may be gone when they land.
    std::shared_ptr<HandoffModel*> self_;
};

}  // namespace quillaro::app
