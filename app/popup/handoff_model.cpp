/*
 * Runs a hand-off as two tracks that must both finish: a background job that gathers and renders
 * the document, and scheduled tasks that play the opening. start() launches both, apply() takes in
 * the job's result, and finishIfReady(), called at the end of either track, lets only the later
 * one through to ready. A generation number, raised by each start and cancel, makes late results
 * fall away. Phase and stage setters report at once through their own callbacks; notify() follows
 * when a batch of changes is complete.
 */
#include "app/popup/handoff_model.h"

#include <QRegularExpression>

#include <filesystem>

#include "core/base/text.h"

namespace quillaro::app {
namespace {

// Line breaks as spaces, spaces and tabs trimmed.
QString cleaned(const std::string& text) {
    std::string oneLine = text;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    return QString::fromStdString(std::string(trimmedSpaces(oneLine)));
}

// Needs at least one item, since front() is taken unchecked; rows() tests for empty first. Three
// items give "first · +2 more".
QString withMore(const std::vector<std::string>& items) {
    QString text = cleaned(items.front());
    if (items.size() > 1) text += QStringLiteral(" · +%1 more").arg(items.size() - 1);
    return text;
}

// Empty pieces are skipped, so "a\n\nb" counts as two lines and an empty text as none.
int countPieces(const QString& text, const QRegularExpression& separator) {
    return static_cast<int>(text.split(separator, Qt::SkipEmptyParts).size());
}

}  // namespace

HandoffModel::HandoffModel(Scheduler& scheduler, BackgroundRunner& runner, Clipboard& clipboard, const Clock& clock)
    : scheduler_(scheduler), runner_(runner), clipboard_(clipboard), clock_(clock),
      self_(std::make_shared<HandoffModel*>(this)) {}

HandoffModel::~HandoffModel() {
    for (auto task : tasks_) scheduler_.cancel(task);
}

void HandoffModel::start(const Session& chat, Gather gather, bool reduceMotion, std::function<void()> fail) {
    cancel();
    // Taken after cancel() has raised the number too, so a job from an earlier run can't match it.
    const uint64_t run = ++generation_;
    session_ = chat;
    setPhase(Phase::gathering);
    setStage(0);
    rowsShown_ = 0;
    fly_ = 0;
    savedName_.reset();
    saveError_.reset();
    // Only ever counted up, never reset: the effects fire their rings when the number differs from
    // the one they saw last.
    ++burst_;
    docReady_ = false;
    timelineDone_ = false;
    rows_.clear();
    notify();

    std::weak_ptr<HandoffModel*> model = self_;
    const Clock& clock = clock_;
    // The job runs off the GUI thread and so touches no member of the model. It carries the run
    // number, the weak pointer and a reference to the clock, which has to outlive the job.
    runner_.run([gather = std::move(gather), model, run, fail = std::move(fail), &clock]() -> BackgroundRunner::Apply {
        Result result;
        result.document = gather ? gather() : std::nullopt;
        if (result.document) {
            result.quick = QString::fromStdString(result.document->render(ContextDetail::quick, clock.now()));
            result.full = QString::fromStdString(result.document->render(ContextDetail::full, clock.now()));
        }
        return [model, run, fail, result = std::move(result)]() mutable {
            if (auto alive = model.lock()) (*alive)->apply(run, std::move(result), fail);
        };
    });

    // Reduced motion leaves the stage and the flight at 0 and skips the second burst; only the
    // short wait remains before the card may show.
    if (reduceMotion) {
        later(kReadyAfterReduced, [this] {
            timelineDone_ = true;
            finishIfReady();
        });
        return;
    }
    later(0.5, [this] {
        setStage(1);
        ++burst_;
        notify();
    });
    later(1.0, [this] {
        setStage(2);
        fly_ = 1.0;  // the card eases it over 0.8 s
        notify();
    });
    later(kReadyAfter, [this] {
        timelineDone_ = true;
        finishIfReady();
    });
}

// A failed gather cancels first and calls `fail` second, so the callback already finds the phase
// off and the opening's tasks cancelled.
void HandoffModel::apply(uint64_t run, Result result, const std::function<void()>& fail) {
    if (run != generation_) return;
    if (!result.document) {
        cancel();
        if (fail) fail();
        return;
    }
    quickText_ = result.quick;
    fullText_ = result.full;
    quickLines_ = countPieces(quickText_, QRegularExpression(QStringLiteral("\n")));
    fullWords_ = countPieces(fullText_, QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption));
    rows_ = rows(*result.document);
    unavailable_.clear();
    for (const auto& part : result.document->unavailable) unavailable_.push_back(QString::fromStdString(part));
    docReady_ = true;
    notify();
    finishIfReady();
}

void HandoffModel::finishIfReady() {
    // Whichever track ends last gets past this test. A document there after 0.4 s waits for the
    // timeline at 1.75 s; one that takes 3 s opens the card at 3 s.
    if (!docReady_ || !timelineDone_ || phase_ != Phase::gathering) return;
    setPhase(Phase::ready);
    notify();
    const int count = std::max<int>(static_cast<int>(rows_.size()), 1);
    // Each task sets its own row number instead of counting up. Five rows appear from 0.07 s to
    // 0.35 s after ready.
    for (int i = 1; i <= count; ++i)
        later(i * kRowStep, [this, i] {
            rowsShown_ = i;
            notify();
        });
}

void HandoffModel::cancel() {
    // Raising the number disowns a job still running, which can't be stopped from here; the
    // scheduled tasks are cancelled one by one.
    ++generation_;
    for (auto task : tasks_) scheduler_.cancel(task);
    tasks_.clear();
    setPhase(Phase::off);
    setStage(0);
    rowsShown_ = 0;
    fly_ = 0;
    notify();
}

void HandoffModel::copy(bool full) {
    if (!isReady()) return;
    clipboard_.setText(full ? fullText_ : quickText_);
    setPhase(Phase::copied, full ? QStringLiteral("Full") : QStringLiteral("Quick"));
    notify();
}

void HandoffModel::noteSaved(std::optional<QString> name, std::optional<QString> error) {
    // A name wins over an error. Without a name savedName_ becomes an empty string rather than
    // none, which is how a failed save differs from no save yet.
    saveError_ = name ? std::nullopt : std::move(error);
    savedName_ = name.value_or(QString());
    notify();
}

// The actions capture a bare `this`. That holds because each handle is kept in tasks_, which both
// cancel() and the destructor go through.
void HandoffModel::later(double delay, std::function<void()> action) {
    tasks_.push_back(scheduler_.after(delay, std::move(action)));
}

void HandoffModel::setPhase(Phase phase, QString copied) {
    // The copied label counts as part of the phase: going from Quick to Full reports again,
    // copying Quick twice does not. Any call without a label clears it.
    if (phase == phase_ && copied == copied_) return;
    phase_ = phase;
    copied_ = std::move(copied);
    if (phaseChanged) phaseChanged(phase_);
}

void HandoffModel::setStage(int stage) {
    if (stage == stage_) return;
    stage_ = stage;
    if (stageChanged) stageChanged(stage_);
}

void HandoffModel::notify() {
    if (changed) changed();
}

// The order of the blocks is the order of importance, because the final resize cuts from the end.
// If the first six all apply, "Last test" is the one dropped; errors and the last message are
// added only while there is room.
std::vector<HandoffModel::Row> HandoffModel::rows(const ContextDocument& d) {
    std::vector<Row> rows;
    auto add = [&](const char* symbol, const char* label, QString text, bool failure = false) {
        rows.push_back({static_cast<int>(rows.size()), symbol, label, std::move(text), failure});
    };
    if (auto goal = d.originalRequest ? d.originalRequest : d.title) add("scope", "Goal", cleaned(*goal));
    if (!d.completed.empty()) add("checkmark.circle", "Done", withMore(d.completed));
    if (!d.pending.empty()) add("circle.dashed", "Still open", withMore(d.pending));
    if (!d.files.empty()) {
        QStringList names;
        // Names at most two files but counts them all: five files read "5 changed · a.cpp, b.cpp".
        for (size_t i = 0; i < std::min<size_t>(d.files.size(), 2); ++i)
            names << QString::fromStdString(std::filesystem::path(d.files[i].path).filename().string());
        add("doc.text", "Files", QStringLiteral("%1 changed · %2").arg(d.files.size()).arg(names.join(QStringLiteral(", "))));
    }
    if (!d.commands.empty()) {
        const auto failed = std::count_if(d.commands.begin(), d.commands.end(), [](const auto& c) { return c.failed; });
        QString text = QStringLiteral("%1 run").arg(d.commands.size());
        if (failed > 0) text += QStringLiteral(" · %1 failed").arg(failed);
        add("terminal", "Commands", text, failed > 0);
    }
    if (d.lastTestResult) add("checkmark.seal", "Last test", cleaned(*d.lastTestResult));
    if (rows.size() < kMaxRows && !d.errors.empty()) add("exclamationmark.triangle", "Errors", cleaned(d.errors.front()), true);
    if (rows.size() < kMaxRows && d.lastAssistantMessage && !d.lastAssistantMessage->empty()) {
        const std::string message = cleaned(*d.lastAssistantMessage).toStdString();
        add("text.bubble", "Last said", QString::fromStdString(std::string(graphemePrefix(message, kLastSaidLength))));
    }
    if (rows.empty()) add("tray", "Not much recorded yet", QStringLiteral("This chat has little to hand over so far."));
    if (rows.size() > kMaxRows) rows.resize(kMaxRows);
    return rows;
}

}  // namespace quillaro::app
