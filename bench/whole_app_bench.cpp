// The whole application on an X desktop, with a real user's history: the
// real Quillaro over a home of 500 saved chats of 200 timeline items, timed
// from a clock read just before each action to what another X client sees
// (a window mapped, then the first drawing into it, or the screen itself
// changed where a window shows something). scripts/bench.sh runs
// it on the private desktop of scripts/desktop.sh; without a display it
// reports an error and times nothing. At device pixel ratio 2 it runs with
// QT_SCALE_FACTOR=2 on a screen twice as large (QV_SCREEN=2880x1800x24).
// - Idle with its windows hidden: its share of one core (target under 1 %)
//   and its threads' wake-ups a second.
// - The global shortcut pressed to the popup's opening drawn (within one
//   frame, 17 ms), also on the first press a second after the app started
//   (its own app for each run, before the shared one starts): its glow's
//   first drawing, its glow's first frame on the screen, and its card's
//   face on the screen. Also pressed again as soon as the card has closed.
// - A real quillaro-hook's held PermissionRequest (Claude Code's recorded
//   payload) to the pointer glow drawn (within one frame), with the panel
//   closed (/0) and open (/1); after the panel's walk below, as the chats
//   these helpers start would come first on its home page.
// - In the panel, each move to the first frame of its new page drawn after
//   the click (at most 100 ms; 100 ms past the press a home page card
//   shows first): the page growing out of its card from a frame after the
//   card's dip (0.12 s), or sliding in over most of the panel, not the
//   pressed card nor a face breathing; for a tab, the list redrawn below
//   the page's controls. Press and release go together, so that frame comes
//   after the click's work.
//   Each move is checked against what the panel shows once still: a new
//   page differs from every page seen, a page seen again looks more like
//   itself than like the page it left. The moves: a chat of 200 items
//   opened from the home page and back; the same for the chat of 2,000
//   items; the Sessions arrow to the sessions page, its History and Live
//   tabs, back home.
// - The popup open, every core busy with another program: on a real helper's
//   held PermissionRequest while the user only looks (its faces breathing
//   and swaying), with its ring open as it opens on a request (/0) and closed
//   with Left, its permission row showing (/1); the bar alone, nothing held
//   (/2); typing into the bar at 10 keys a second (/3); typing that makes
//   the request's card come and go on each key (/4), or turning the ring to
//   a chat whose continue card comes and goes on each key (/5): its share
//   of one core (target under 8 % in each). scripts/bench.sh runs it once more on a
//   desktop with a compositor.
// - Its resident memory after all of that, and its peak (at most 150 MiB).
// - Last, idle again after a burst of work: 100 chats whose agent sends 10 hook
//   events a second each for 5 s through real helpers, measured for 40 s from
//   5 s after the burst (target under 1 %: nothing the burst set going keeps
//   running).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "core/model/quillaro_paths.h"
#include "support/agent_samples.h"
#include "support/busy_cores.h"
#include "support/full_history.h"
#include "support/helper_runs.h"
#include "support/history_program.h"
#include "support/x_input.h"
#include "support/x_watch.h"

extern char** environ;

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using bench::XInput;
using bench::XWatch;
using Clock = XWatch::Clock;

const std::string kPopup = "Quillaro", kGlow = "Quillaro cursor glow";
// The least share of the panel that something moving draws at once (a face
// breathing draws less), and the least that a new page draws: a page fades
// in over the whole page area below the header, where the biggest card of
// the home page, pressed, draws less than half of the panel.
constexpr double kPageShare = 0.25, kNewPageShare = 0.6;
// More than a face breathing draws: the panel is still once nothing larger
// has drawn for a while (a page's entrance, a card's hover).
constexpr double kStillShare = 0.02;
constexpr double kSettleSeconds = 5, kIdleSeconds = 20;
// How long after the app listens the first press of the shortcut comes.
constexpr double kFirstPressAfter = 1;
// The history's chat of 2,000 timeline items: the second chat of the home
// page's Sessions card. The app lists first the chats that its start ended
// (their agents do not run), the last one ended first; it ends them in the
// history's order, and leaves Claude Code's and Codex's last two as they
// were, so the card shows the last chat, then the one before it.
constexpr size_t kLongChat = bench::kHistoryChats - 2;
constexpr int kLongChatItems = 2000;
// The panel's usual size. With a compositor its window holds its shadow
// too, the same margin on every side; shares below are of the panel.
constexpr int kPanelWidth = 440, kPanelHeight = 540;
// Spots of the panel at its usual 440 x 540, from its top left corner: the
// first two chats of the home page's Sessions card and that card's arrow, a
// page's back button (on the row of a chat's "Copy the whole chat" button,
// at the bar's left), and the sessions page's two tabs.
struct Spot {
    int x, y;
};
constexpr Spot kFirstChat{121, 312}, kSecondChat{121, 365}, kSessionsArrow{210, 473}, kBack{25, 74},
    kLiveTab{36, 115}, kHistoryTab{138, 115};
// How long a pressed card of the home page shows its press before its page
// follows: a chat's card, and the Sessions card. Its dip lasts 0.12 s, so
// what draws from a frame after that on is the new page (and the card
// coming back up beneath it), which grows out of the card: its first frame
// covers little of the panel, but more than a face breathing.
constexpr double kChatPress = 0.09, kCardPress = 0.1, kPressMotion = 0.12 + 1.0 / 60, kRevealShare = 0.05;
// A page seen for the first time differs from every page seen before over
// at least this share of the panel (the sessions page's two tabs differ in
// their own look, the counts and the list's heading: about 1 %).
constexpr double kNewPageDiffers = 0.005;
// The least share of the panel that the sessions list draws as a tab
// changes it: the list below the page's controls (the tab itself, redrawn
// at once, draws less than a tenth).
constexpr double kListShare = 0.5;
// The shortcut's card, 891 points wide, shows its intro's face at its face
// step, 0.2 s after the key: 84 points square about the bar's mascot at
// (64.8, 144) of the card. Its window maps before that and draws nothing
// a user sees (clear with a compositor, cut away without one), so the face
// is watched on the screen. It comes up from a faint dot: its first frame
// is the first change of any pixel in its box, by any shade, from the
// screen before the key (still then; the pointer and its glow lie far
// from the box).
constexpr double kCardWidth = 891, kFaceStep = 0.2;
constexpr double kFaceLeft = 64.8 - 42, kFaceTop = 144 - 42, kFaceSide = 84;

// Device pixels per logical pixel of the app on this desktop: the one Qt
// takes from QT_SCALE_FACTOR (run at 2 on a screen twice as large).
double appScale() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const double scale = factor ? std::atof(factor) : 1;
    return scale > 0 ? scale : 1;
}

// Quillaro over a home of its own that holds the history, past its first
// start; ended when done.
class RunningApp {
public:
    RunningApp() {
        if (!program_.saved()) return;
        const QuillaroPaths paths = program_.paths();
        std::ofstream(paths.appSupport() / "defaults.json") << R"({"onboardingV1Seen": true})";
        if (!program_.start(quillaro(), program_.home() / "output")) return;
        for (int waited = 0; waited < 2000 && !fs::exists(paths.socketPath()); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ready_ = fs::exists(paths.socketPath());
    }

    bool ready() const { return ready_; }
    const fs::path& home() const { return program_.home(); }
    bench::Scheduled scheduled() const { return program_.scheduled(); }
    double statusMiB(const std::string& name) const { return program_.statusMiB(name); }

    // A second launch, which asks this one to open its panel; whether it did.
    bool askToOpenPanel() {
        const pid_t second = bench::spawnToFile(quillaro(), (program_.home() / "second-output").string());
        int status = 0;
        return second > 0 && ::waitpid(second, &status, 0) == second && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    // Quillaro for this home, in this desktop's environment with HOME set to the home.
    bench::Program quillaro() const {
        const std::string home = program_.home().string();
        bench::Program program{{std::string(QV_BIN_DIR) + "/Quillaro", "--home", home}, {}};
        for (char** entry = environ; *entry; ++entry)
            if (!std::string_view(*entry).starts_with("HOME=")) program.environment.emplace_back(*entry);
        program.environment.push_back("HOME=" + home);
        return program;
    }

    bench::HistoryProgram program_{
        bench::withLongChat(bench::fullHistory(SystemClock::shared().now()), kLongChat, kLongChatItems)};
    bool ready_ = false;
};

// What each page of the panel looks like, as first seen, to tell which one
// a move showed.
class PanelPages {
public:
    // Whether `pixels` show `page`, reached from `from`: seen for the first
    // time, it differs from every page seen over a good share of the panel
    // (the first page seen is taken as it is); seen before, it looks more
    // like itself than like `from`.
    bool shows(const std::string& page, const std::string& from, std::vector<uint32_t> pixels) {
        const auto known = seen_.find(page);
        if (known == seen_.end()) {
            for (const auto& [name, seen] : seen_)
                if (XWatch::differing(pixels, seen) < kNewPageDiffers) return false;
            seen_[page] = std::move(pixels);
            return true;
        }
        return page == from || XWatch::differing(pixels, known->second) < XWatch::differing(pixels, seen_.at(from));
    }

private:
    std::map<std::string, std::vector<uint32_t>> seen_;
};

// The one running app and the desktop's view of it, shared by the
// benchmarks in their order: idle first, memory last.
struct Desktop {
    // The app started and left alone for `settle` seconds.
    explicit Desktop(double settle = kSettleSeconds) {
        if (!watch.ok()) return;
        // The panel opens beside the pointer: somewhere it fits whole.
        input.moveTo(300, 250);
        app = std::make_unique<RunningApp>();
        if (!app->ready()) return;
        // The start's own work settles first (the chats of agents that do
        // not run end, and their save follows).
        watch.until([] { return false; }, settle);
        ready = true;
    }

    // From `start` to the first drawing into the window named `name` after
    // it, in seconds; nothing when none comes.
    std::optional<double> toDrawing(const std::string& name, Clock::time_point start, double share = 0) {
        std::optional<Clock::time_point> drawn;
        if (!watch.until([&] { return (drawn = watch.firstDrawing(name, start, share)).has_value(); }))
            return std::nullopt;
        return std::chrono::duration<double>(*drawn - start).count();
    }
    // The global shortcut: opens the popup, or closes what shows (the popup or the panel).
    void toggle() { input.chord({XInput::kControl, XInput::kAlt, XInput::kSpace}); }
    // The shortcut, timed from the key: to the glow's first drawing, to
    // the glow's first frame on the screen (the same without a compositor;
    // with one, the first drawing of a glow coming up from unlit is clear),
    // and to the first frame on the screen that shows the card's face.
    struct Opening {
        double glow = 0, glowSeen = 0, face = 0;
    };
    std::optional<Opening> open() {
        // As a user presses it, on a still screen: not in the moments after
        // a card closed, while the app is still at its close's work.
        if (!watch.settleScreen()) return std::nullopt;
        const std::vector<uint32_t> before = watch.screen(watch.screenArea());
        const auto start = Clock::now();
        toggle();
        std::optional<Clock::time_point> glow;
        Sighting glowSeen{kGlow, [](const XWatch::Window& w) { return XWatch::Area{w.x, w.y, w.width, w.height}; },
                          start, {}},
            face{kPopup,
                 [](const XWatch::Window& card) {
                     const double points = card.width / kCardWidth;
                     return XWatch::Area{card.x + int(kFaceLeft * points), card.y + int(kFaceTop * points),
                                         int(kFaceSide * points), int(kFaceSide * points)};
                 },
                 start, {}};
        // Each looked for as the drawings come: a picture of the screen shows it now.
        const bool found = watch.until([&] {
            if (!glow) glow = watch.firstDrawing(kGlow, start);
            const bool seen = look(glowSeen, before), faced = look(face, before);
            return glow && seen && faced;
        });
        if (!found) return std::nullopt;
        const auto since = [&](Clock::time_point at) { return std::chrono::duration<double>(at - start).count(); };
        return Opening{since(*glow), since(*glowSeen.at), since(*face.at)};
    }
    // The first frame on the screen that changes, from the screen before,
    // an area of the window named `name` once it shows.
    struct Sighting {
        std::string name;
        std::function<XWatch::Area(const XWatch::Window&)> area;
        Clock::time_point checked;  // the last drawing on the screen looked at
        std::optional<Clock::time_point> at;
    };
    // Whether `sighting` was made: its area looked at again after each
    // drawing on the screen within it, against `before` (the whole screen).
    bool look(Sighting& sighting, const std::vector<uint32_t>& before) {
        if (sighting.at) return true;
        const XWatch::Window* window = watch.shown(sighting.name);
        if (!window || window->width <= 0) return false;
        const XWatch::Area area = watch.onScreen(sighting.area(*window));
        if (area.width == 0) return false;
        const auto drawn = watch.lastScreenDrawing(area, sighting.checked);
        if (!drawn) return false;
        sighting.checked = *drawn;
        const std::vector<uint32_t> now = watch.screen(area), then = watch.crop(before, area);
        if (now.empty() || then.empty() || XWatch::differing(now, then, 0) == 0) return false;
        sighting.at = drawn;
        return true;
    }
    bool hidden(const std::string& name) {
        return watch.until([&] { return !watch.shown(name); });
    }
    // The panel shown and still; its window.
    const XWatch::Window* panel() {
        const auto asked = Clock::now();
        if (!watch.shown(kPopup) && !app->askToOpenPanel()) return nullptr;
        // Drawn first (a window just mapped has drawn nothing yet, and
        // nothing drawn counts as still), then still.
        const auto drawn = [&] { return watch.firstDrawing(kPopup, asked - std::chrono::hours(1), kPageShare); };
        if (!watch.until([&] { return drawn().has_value(); }) || !watch.settle(kPopup, kStillShare)) return nullptr;
        return watch.shown(kPopup);
    }
    // Clicks the spot of the panel, pointer moved there first and the
    // panel still; from the click to its first drawing over `share` of it,
    // in seconds; the panel still again after it. After a card's `press`,
    // from the click to the first drawing of the page growing out of the
    // card, once that page has then drawn over `share` of the panel.
    std::optional<double> clickInPanel(Spot spot, double share = kNewPageShare, double press = 0) {
        const XWatch::Window* window = panel();
        if (!window) return std::nullopt;
        const double scale = appScale();
        const int margin = (window->width - int(kPanelWidth * scale)) / 2;
        const double ofWindow = kPanelWidth * kPanelHeight * scale * scale / (double(window->width) * window->height);
        input.moveTo(window->x + margin + int(spot.x * scale), window->y + margin + int(spot.y * scale));
        if (!watch.settle(kPopup, kStillShare)) return std::nullopt;
        const auto start = Clock::now();
        input.click();
        const auto from = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(press > 0 ? std::max(press, kPressMotion) : 0));
        const double least = (press > 0 ? kRevealShare : share) * ofWindow;
        std::optional<Clock::time_point> first;
        const bool drawn = watch.until([&] {
            return (first = watch.firstDrawing(kPopup, from, least)) &&
                   watch.firstDrawing(kPopup, *first, share * ofWindow).has_value();
        });
        watch.settle(kPopup, kStillShare);
        if (!drawn) return std::nullopt;
        return std::chrono::duration<double>(*first - start).count();
    }

    XWatch watch;
    XInput input{watch.connection(), watch.root()};
    std::unique_ptr<RunningApp> app;
    PanelPages pages;
    bool ready = false;
};

Desktop& desktop() {
    static Desktop shared;
    return shared;
}

void setHistoryCounters(benchmark::State& state) {
    state.counters["chats"] = bench::kHistoryChats;
    state.counters["items_each"] = bench::kHistoryItems;
    state.counters["long_chat_items"] = kLongChatItems;
}

// The shared desktop, or nothing after marking the benchmark failed.
Desktop* desktopFor(benchmark::State& state) {
    Desktop& d = desktop();
    if (d.ready) return &d;
    state.SkipWithError(d.watch.ok() ? "Quillaro did not start over the history"
                                     : "no X display with DAMAGE (run under scripts/desktop.sh)");
    return nullptr;
}

// The app's share of one core and its wake-ups a second over `seconds`,
// `meanwhile` called every `every` seconds from the start (none: left alone).
struct Cost {
    double corePct = 0, wakeups = 0;
};
Cost measureCost(Desktop& d, double seconds, const std::function<void()>& meanwhile = {}, double every = 0) {
    const auto before = d.app->scheduled();
    const auto start = Clock::now();
    const auto at = [&](double second) {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(second));
    };
    for (int step = 1; meanwhile && step * every < seconds; ++step) {
        meanwhile();
        d.watch.until([&] { return Clock::now() >= at(step * every); }, every);
    }
    d.watch.until([&] { return Clock::now() >= at(seconds); }, seconds);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const auto counted = d.app->scheduled().since(before);
    return {counted.cpuSeconds / wall * 100, counted.runs / wall};
}

// The app left alone for `seconds`: its share of one core and its wake-ups a
// second, as counters of the benchmark.
void measureIdle(Desktop& d, benchmark::State& state, double seconds) {
    const Cost cost = measureCost(d, seconds);
    state.counters["core_pct"] = cost.corePct;
    state.counters["wakeups_s"] = cost.wakeups;
}

// First, while no other app holds the shortcut: a new app over the history
// for each run, its first press a second after it listens, timed as below to
// the opening's first frame, the glow at the pointer.
void BM_FirstShortcutAfterStart(benchmark::State& state) {
    std::vector<double> cards, seen;
    for (auto _ : state) {
        Desktop fresh(kFirstPressAfter);
        if (!fresh.ready) return state.SkipWithError("Quillaro did not start over the history on a display");
        const auto opening = fresh.open();
        if (!opening) return state.SkipWithError("the popup did not show");
        cards.push_back(opening->face * 1000);
        seen.push_back(opening->glowSeen * 1000);
        state.SetIterationTime(opening->glow);
    }
    state.counters["card_ms"] = bench::percentile(cards, 0.5);
    state.counters["glow_seen_ms"] = bench::percentile(seen, 0.5);
    setHistoryCounters(state);
}
BENCHMARK(BM_FirstShortcutAfterStart)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WholeAppIdle(benchmark::State& state) {
    Desktop* found = desktopFor(state);
    if (!found) return;
    Desktop& d = *found;
    for (auto _ : state) measureIdle(d, state, kIdleSeconds);
    state.counters["rss_mib"] = d.app->statusMiB("VmRSS");
    setHistoryCounters(state);
}
BENCHMARK(BM_WholeAppIdle)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The opening's answer to the key is the glow at the pointer; the card's
// face follows on the intro's timetable, 0.2 s after the key, so the card
// is timed by how late the face's first frame reaches the screen on that
// step (before it, a card window that maps shows nothing).
void BM_ShortcutToPopupDrawn(benchmark::State& state) {
    Desktop* found = desktopFor(state);
    if (!found) return;
    Desktop& d = *found;
    std::vector<double> cards, lates, seen;
    for (auto _ : state) {
        if (!d.hidden(kPopup)) return state.SkipWithError("the popup stayed open");
        const auto opening = d.open();
        if (!opening) return state.SkipWithError("the popup did not show");
        cards.push_back(opening->face * 1000);
        lates.push_back((opening->face - kFaceStep) * 1000);
        seen.push_back(opening->glowSeen * 1000);
        state.SetIterationTime(opening->glow);
        // Closed once its opening is over, as a user closes it (the shortcut
        // does not close a popup in the first moments after it opened): the
        // glow that marks the pointer through the opening leaves as it ends.
        if (!d.hidden(kGlow)) return state.SkipWithError("the opening did not end");
        d.toggle();
    }
    d.hidden(kPopup);
    state.counters["card_ms"] = bench::percentile(cards, 0.5);
    state.counters["card_late_ms"] = bench::percentile(lates, 0.5);
    state.counters["glow_seen_ms"] = bench::percentile(seen, 0.5);
    setHistoryCounters(state);
}
BENCHMARK(BM_ShortcutToPopupDrawn)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The shortcut pressed again as soon as the card's window is gone, while the
// app is at its close's work: to the glow's first drawing, timed as above.
void BM_ShortcutRightAfterClose(benchmark::State& state) {
    Desktop* found = desktopFor(state);
    if (!found) return;
    Desktop& d = *found;
    for (auto _ : state) {
        if (!d.hidden(kPopup)) return state.SkipWithError("the popup stayed open");
        if (!d.open() || !d.hidden(kGlow)) return state.SkipWithError("the popup did not open");
        d.toggle();
        if (!d.hidden(kPopup)) return state.SkipWithError("the popup did not close");
        const auto start = Clock::now();
        d.toggle();
        std::optional<Clock::time_point> glow;
        if (!d.watch.until([&] { return (glow = d.watch.firstDrawing(kGlow, start)).has_value(); }))
            return state.SkipWithError("the popup did not show again");
        state.SetIterationTime(std::chrono::duration<double>(*glow - start).count());
        if (!d.hidden(kGlow)) return state.SkipWithError("the opening did not end");
        d.toggle();
    }
    d.hidden(kPopup);
    setHistoryCounters(state);
}
BENCHMARK(BM_ShortcutRightAfterClose)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// One move through the panel: a click on `spot` that shows `page`, its
// median time the counter `counter`_ms. A card of the home page shows its
// press for `press` seconds first.
struct PanelMove {
    std::string page;
    Spot spot;
    const char* counter;
    double press = 0;
    // The least share of the panel that the new page's first frame draws.
    double share = kNewPageShare;
};

// Walks the panel through `moves` from its home page once an iteration,
// each move timed from its click to the first frame of its page (see
// clickInPanel); an iteration takes its slowest move's time. A move that
// shows no page, or not its own, fails the benchmark.
void walkPanel(benchmark::State& state, const std::vector<PanelMove>& moves) {
    Desktop* found = desktopFor(state);
    if (!found) return;
    Desktop& d = *found;
    if (!d.panel() || !d.pages.shows("home", "home", d.watch.pixels(kPopup)))
        return state.SkipWithError("the panel did not open on its home page");
    std::vector<std::vector<double>> took(moves.size());
    for (auto _ : state) {
        double slowest = 0;
        std::string at = "home";
        for (size_t i = 0; i < moves.size(); ++i) {
            const PanelMove& move = moves[i];
            const auto time = d.clickInPanel(move.spot, move.share, move.press);
            const std::string failed = !time ? "no page was drawn after the click for " + move.page
                                       : !d.pages.shows(move.page, at, d.watch.pixels(kPopup))
                                           ? "the click for " + move.page + " showed another page"
                                           : "";
            if (!failed.empty()) {
                state.SkipWithError(failed.c_str());
                break;
            }
            took[i].push_back(*time * 1000);
            slowest = std::max(slowest, *time);
            at = move.page;
        }
        if (state.error_occurred()) break;
        state.SetIterationTime(slowest);
    }
    d.toggle();
    d.hidden(kPopup);
    for (size_t i = 0; i < moves.size(); ++i) {
        const std::string counter = moves[i].counter;
        state.counters[counter + "_ms"] = bench::percentile(took[i], 0.5);
        if (moves[i].press > 0)
            state.counters[counter + "_past_press_ms"] = bench::percentile(took[i], 0.5) - moves[i].press * 1000;
    }
    setHistoryCounters(state);
}

// A chat opened from the home page's Sessions card and back: /200 its
// first chat, of 200 items; /2000 its second, of 2,000 items.
void BM_PanelOpenChatAndBack(benchmark::State& state) {
    const bool longChat = state.range(0) == kLongChatItems;
    walkPanel(state, {{longChat ? "long chat" : "chat", longChat ? kSecondChat : kFirstChat, "open", kChatPress},
                      {"home", kBack, "back"}});
}
BENCHMARK(BM_PanelOpenChatAndBack)
    ->Arg(bench::kHistoryItems)
    ->Arg(kLongChatItems)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// The sessions page from the home page's Sessions arrow (its Live tab),
// its History tab, its Live tab again and back home.
void BM_PanelSessionsPage(benchmark::State& state) {
    walkPanel(state, {{"live", kSessionsArrow, "arrow", kCardPress},
                      {"history", kHistoryTab, "to_history", 0, kListShare},
                      {"live", kLiveTab, "to_live", 0, kListShare},
                      {"home", kBack, "back"}});
}
BENCHMARK(BM_PanelSessionsPage)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// After the panel's walk, as the chats its helpers start would come first on
// the home page's Sessions card. With the argument 2, the panel closed and
// every core kept busy by another program's processes (from a moment before
// the first call). Each call is paired with spawning /bin/true the same way
// just before it: how long the agent's start of any hook program takes at
// that moment, which on a busy machine is most of the time to the glow. What
// the glow takes beyond it is Quillaro's own part: the helper's work, the
// service, the window and the X server.
void BM_HeldHookToGlowDrawn(benchmark::State& state) {
    Desktop* found = desktopFor(state);
    if (!found) return;
    Desktop& d = *found;
    const bool panelOpen = state.range(0) == 1;
    if (panelOpen && !d.panel()) return state.SkipWithError("the panel did not open");
    std::optional<bench::BusyCores> busy;
    if (state.range(0) == 2) {
        busy.emplace();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const bench::Program held = bench::claudeHelper(d.app->home().string(), "PermissionRequest");
    const bench::Program yardstick = bench::trueBeside(held);
    std::vector<double> trueMs, beyondMs;
    int call = 0;
    for (auto _ : state) {
        if (!d.hidden(kGlow)) return state.SkipWithError("the glow stayed");
        const std::string payload = bench::samplePayload(
            "claude", "PermissionRequest.json", "held-" + std::to_string(state.range(0)) + "-" + std::to_string(call++));
        const auto ofTrue = bench::timeRun(yardstick, "");
        if (!ofTrue) return state.SkipWithError("/bin/true failed");
        const auto start = Clock::now();
        const pid_t helper = bench::spawnWithInput(held, payload);
        const auto took = helper > 0 ? d.toDrawing(kGlow, start) : std::nullopt;
        if (helper > 0) {
            // Ended as an agent that gives up ends it: the request goes with it.
            ::kill(helper, SIGTERM);
            ::waitpid(helper, nullptr, 0);
        }
        if (!took) return state.SkipWithError("the glow did not show");
        state.SetIterationTime(*took);
        trueMs.push_back(*ofTrue / 1000);
        beyondMs.push_back(*took * 1000 - *ofTrue / 1000);
    }
    if (panelOpen) {
        d.toggle();
        d.hidden(kPopup);
    }
    state.counters["true_ms"] = bench::percentile(trueMs, 0.5);
    state.counters["beyond_true_ms"] = bench::percentile(beyondMs, 0.5);
    state.counters["busy_processes"] = busy ? static_cast<double>(busy->count()) : 0;
    setHistoryCounters(state);
}
BENCHMARK(BM_HeldHookToGlowDrawn)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// What the user does with the open popup while it is measured, by the
// benchmark's argument: only looks at it, on a held request with its ring
// open as the request opens it (/0), with the ring closed with Left, the
// request's permission row showing (/1), or with nothing held, the bar alone
// (/2); types at 10 keys a second into the bar alone, a search over the
// history written and rubbed out again (/3); or on the request's open ring
// types a letter and rubs it out, 10 keys a second, so that the request's
// card comes with each letter and goes with each Backspace while its
// permission row goes and comes (/4); or on the request's open ring turns
// to the agent below it and back, 10 keys a second: that agent's chat (the
// last one the app's start ended, of Antigravity, whose chats cannot be
// carried on from here) shows its continue card, which comes with each Down
// and goes with each Up, as the permission row goes and comes (/5).
enum class PopupUse {
    ringOpenOnRequest,
    permissionRow,
    barAlone,
    typing,
    requestCardComesAndGoes,
    continueCardComesAndGoes
};
constexpr double kKeysPerSecond = 10;

bool onARequest(PopupUse use) { return use != PopupUse::barAlone && use != PopupUse::typing; }

// The keys the user types, in turn, for as long as the measure lasts.
std::vector<xcb_keysym_t> keysOf(PopupUse use) {
    if (use == PopupUse::requestCardComesAndGoes) return {'x', XInput::kBackSpace};
    if (use == PopupUse::continueCardComesAndGoes) return {XInput::kDown, XInput::kUp};
    if (use != PopupUse::typing) return {};
    const std::string words = "fix the flaky login test";
    std::vector<xcb_keysym_t> keys(words.begin(), words.end());
    keys.insert(keys.end(), words.size(), XInput::kBackSpace);
    return keys;
}

// The popup opened with the shortcut, as a user opens it to read and think
// or to type, every core kept busy by another program's processes from
// before the request comes: the app's processor time over kLookSeconds from
// a moment after its opening (and the ring's closing) ended, and its
// wake-ups, the median of three (target under 8 % of one core in each use).
void BM_OpenPopupOnAHeldRequest(benchmark::State& state) {
    constexpr double kOpening = 3, kLookSeconds = 10;
    const auto use = static_cast<PopupUse>(state.range(0));
    Desktop* found = desktopFor(state);
    if (!found) return;
    Desktop& d = *found;
    const bench::Program held = bench::claudeHelper(d.app->home().string(), "PermissionRequest");
    const std::vector<xcb_keysym_t> keys = keysOf(use);
    std::vector<double> shares, wakeups;
    size_t busyProcesses = 0;
    for (auto _ : state) {
        if (!d.hidden(kPopup)) return state.SkipWithError("the popup stayed open");
        bench::BusyCores busy;
        busyProcesses = busy.count();
        const auto start = Clock::now();
        const pid_t helper = onARequest(use) ? bench::spawnWithInput(held, bench::samplePayload(
                                                                               "claude", "PermissionRequest.json", "looked-at"))
                                             : 0;
        const bool alerted = !onARequest(use) || (helper > 0 && d.toDrawing(kGlow, start) && d.hidden(kGlow));
        bool opened = false;
        if (alerted) {
            d.toggle();
            if ((opened = d.watch.until([&] { return d.watch.shown(kPopup) != nullptr; }))) {
                d.watch.until([] { return false; }, kOpening);
                if (use == PopupUse::permissionRow) {
                    d.input.chord({XInput::kLeft});
                    d.watch.until([] { return false; }, kOpening);
                }
                size_t next = 0;
                const auto type = [&] { d.input.chord({keys[next++ % keys.size()]}); };
                const Cost cost = keys.empty() ? measureCost(d, kLookSeconds)
                                               : measureCost(d, kLookSeconds, type, 1 / kKeysPerSecond);
                shares.push_back(cost.corePct);
                wakeups.push_back(cost.wakeups);
                // The round of keys runs to its end, which leaves the bar empty
                // again: the next opening starts as this one did.
                while (!keys.empty() && next % keys.size()) type();
            }
            d.toggle();
        }
        if (helper > 0) {
            ::kill(helper, SIGTERM);
            ::waitpid(helper, nullptr, 0);
        }
        if (!alerted) return state.SkipWithError("the held request raised no glow");
        if (!opened) return state.SkipWithError("the popup did not open");
    }
    d.hidden(kPopup);
    state.counters["core_pct"] = bench::percentile(shares, 0.5);
    state.counters["wakeups_s"] = bench::percentile(wakeups, 0.5);
    state.counters["keys_s"] = keys.empty() ? 0 : kKeysPerSecond;
    state.counters["busy_processes"] = static_cast<double>(busyProcesses);
    state.counters["composited"] = d.watch.composited();
    setHistoryCounters(state);
}
BENCHMARK(BM_OpenPopupOnAHeldRequest)->DenseRange(0, 5)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

// Read as the process holds it at rest, after everything above, windows
// hidden: once the app, still for a moment after the last close, has handed
// back what the card's pages freed.
void BM_WholeAppMemory(benchmark::State& state) {
    Desktop* found = desktopFor(state);
    if (!found) return;
    Desktop& d = *found;
    for (auto _ : state) d.watch.until([] { return false; }, 2);
    state.counters["rss_mib"] = d.app->statusMiB("VmRSS");
    state.counters["peak_rss_mib"] = d.app->statusMiB("VmHWM");
    setHistoryCounters(state);
}
BENCHMARK(BM_WholeAppMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// 100 chats of Claude Code, each sending a tool's PreToolUse and PostToolUse
// in turn, 10 events a second each, through real helpers; waits for them all.
void burstOfWork(const fs::path& home) {
    constexpr int kChats = 100, kEventsPerSecond = 10;
    constexpr double kSeconds = 5;
    std::vector<pid_t> helpers;
    auto send = [&](const std::string& event, int chat) {
        const pid_t pid = bench::spawnWithInput(bench::claudeHelper(home.string(), event),
                                                bench::samplePayload("claude", event + ".json",
                                                                     "burst-" + std::to_string(chat)));
        if (pid > 0) helpers.push_back(pid);
    };
    for (int chat = 0; chat < kChats; ++chat) send("UserPromptSubmit", chat);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kSeconds * kEventsPerSecond; ++round) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(double(round) / kEventsPerSecond));
        for (int chat = 0; chat < kChats; ++chat) send(round % 2 ? "PostToolUse" : "PreToolUse", chat);
        // Reaped as they end, so that a long burst holds no crowd of them.
        std::erase_if(helpers, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == pid; });
    }
    for (pid_t pid : helpers) ::waitpid(pid, nullptr, 0);
}

// Last: the burst leaves 100 more chats behind for any benchmark after it.
void BM_WholeAppIdleAfterLoad(benchmark::State& state) {
    Desktop* found = desktopFor(state);
    if (!found) return;
    Desktop& d = *found;
    constexpr double kAfterBurst = 5, kMeasured = 40;
    for (auto _ : state) {
        burstOfWork(d.app->home());
        d.watch.until([] { return false; }, kAfterBurst);
        measureIdle(d, state, kMeasured);
    }
    setHistoryCounters(state);
}
BENCHMARK(BM_WholeAppIdleAfterLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quillaro
