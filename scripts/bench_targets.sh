#!/usr/bin/env bash
# Prints each benchmark figure that has a target ("Performance of the core"
# and "Performance of the application" in the project's Linux decisions)
# beside that target.
# Usage: scripts/bench_targets.sh RESULTS_DIR (Google Benchmark JSON files
# named after their programs, as scripts/bench.sh writes them).
set -euo pipefail
results=${1:?usage: bench_targets.sh RESULTS_DIR}

# figure PROGRAM BENCHMARK JQ: one number from the benchmark's entries (those
# whose run name starts with BENCHMARK), or nothing when it did not run or
# failed. JQ sees the entries as an array; ms turns an entry's time into
# milliseconds.
figure() {
    local file=$results/$1.json
    [[ -f $file ]] || return 0
    jq -r --arg name "$2" "
        def ms: .real_time * ({\"ns\": 1e-6, \"us\": 1e-3, \"ms\": 1, \"s\": 1e3}[.time_unit]);
        [.benchmarks[] | select(.run_name | startswith(\$name))]
        | if length == 0 or any(.[]; .error_occurred) then empty else ($3) end" "$file"
}
# A benchmark run without repetitions has no median entry: nothing, then.
median() { figure "$1" "$2" '[.[] | select(.aggregate_name == "median")] | if length == 0 then empty else .[0] | ms end'; }
only() { figure "$1" "$2" ".[0] | $3"; }

# row TEXT MEASURED TARGET MET UNIT [SOUND]: MET is an awk condition on the
# measured number; SOUND, one that a figure the measure can give meets (a
# delay is never negative): a figure that fails it is a failed measurement.
row() {
    local verdict=missed
    if [[ -z $2 ]]; then
        verdict="not measured"
    elif [[ -n ${6:-} ]] && ! awk "BEGIN { exit !($6) }" </dev/null; then
        verdict="failed: the measurement is wrong"
    elif awk "BEGIN { exit !($4) }" </dev/null; then
        verdict=ok
    fi
    printf '%-52s %-18s %-34s %s\n' "$1" "${2:+$(printf '%.3g' "$2") $5}" "$3" "$verdict"
}
# info TEXT MEASURED UNIT: a figure shown for what it says, with no target.
info() { printf '%-52s %-18s\n' "$1" "${2:+$(printf '%.3g' "$2") $3}"; }

helper=$(only bench_store_history BM_HelperRoundTripWithHistory '.helper_us / 1000')
helperp99=$(only bench_store_history BM_HelperRoundTripWithHistory '.p99_us / 1000')
truep99=$(only bench_store_history BM_HelperRoundTripWithHistory '.true_p99_us / 1000')
helperfaults=$(only bench_store_history BM_HelperRoundTripWithHistory .helper_faults)
truefaults=$(only bench_store_history BM_HelperRoundTripWithHistory .true_faults)
ratio=$(only bench_store_history BM_HelperRoundTripWithHistory .ratio)
bareratio=$(only bench_hook_helper BM_HelperRoundTripVsTrue .ratio)
noservice=$(only bench_hook_helper BM_HelperNoServiceVsTrue .ratio)
peak=$(only bench_hook_helper BM_HelperRoundTripVsTrue '.peak_rss_kib / 1024')
clients=$(only bench_hook_channel BM_ConcurrentClients .lost)
helpers=$(only bench_hook_helper BM_ConcurrentHelpers .lost)
release=$(only bench_hold_release BM_HoldRelease ms)
restore=$(only bench_session_persistence BM_RestoreFullHistory ms)
hoststart=$(only bench_store_history BM_ServiceHostStartWithHistory ms)
hoststartcpu=$(only bench_store_history BM_ServiceHostStartWithHistory .cpu_ms)
hoststartfaults=$(only bench_store_history BM_ServiceHostStartWithHistory .page_faults)
memory=$(only bench_session_persistence BM_RestoreFullHistory .rss_mib)
process=$(only bench_watchers BM_ProcessCheck ms)
turn=$(only bench_watchers BM_TurnCheck ms)
poll=$(only bench_watchers BM_QuestionPoll ms)
hostidle=$(only bench_store_history BM_ServiceHostIdleWithHistory .core_pct)
hostwakeups=$(only bench_store_history BM_ServiceHostIdleWithHistory .wakeups_s)
hostmemory=$(only bench_store_history BM_ServiceHostIdleWithHistory .rss_mib)
longcalls=$(only bench_long_life BM_LongLife .calls)
longfailed=$(only bench_long_life BM_LongLife .failed_calls)
longrss=$(only bench_long_life BM_LongLife '.rss_end_mib - .rss_start_mib')
longfds=$(only bench_long_life BM_LongLife '.fds_end - .fds_start')
longthreads=$(only bench_long_life BM_LongLife '.threads_end - .threads_start')
longfiles=$(only bench_long_life BM_LongLife '.state_files_end - .state_files_start')
longstate=$(only bench_long_life BM_LongLife '(.state_kib_end / .state_kib_start - 1) * 100')
# The timers run every 4 s, 1.2 s and 2 s: their share of one core in percent.
timers=
[[ -n $process && -n $turn && -n $poll ]] && timers=$(awk "BEGIN { print ($process / 4000 + $turn / 1200 + $poll / 2000) * 100 }")

echo
echo "== Performance of the core: figure beside target"
printf '%-52s %-18s %-34s %s\n' figure measured target verdict
row "quillaro-hook round trip, service with 500 chats" "$helper" "at most 5 ms" "${helper:-0} <= 5" ms
row "  the same against spawning /bin/true, pair by pair" "$ratio" "under 1.0x" "${ratio:-0} < 1.0" x
row "  99th percentile" "$helperp99" "at most 5 ms and 1.2x /bin/true's" \
    "${helperp99:-0} <= 5 && ${helperp99:-0} <= 1.2 * ${truep99:-0}" ms
info "    spawning /bin/true alone, 99th percentile" "$truep99" ms
info "  its page faults, median" "$helperfaults" ""
info "    those of spawning /bin/true" "$truefaults" ""
row "  against a bare hook server, pair by pair" "$bareratio" "at most 1.0x" "${bareratio:-0} <= 1.0" x
row "  no service: the safe answer against /bin/true" "$noservice" "at most 1.0x" "${noservice:-0} <= 1.0" x
row "quillaro-hook peak memory" "$peak" "at most 4.5 MiB" "${peak:-0} <= 4.5" MiB
row "1,000 calls from 100 concurrent clients" "$clients" "none lost" "${clients:-1} == 0" lost
row "  the same through 100 real helpers at once" "$helpers" "none lost" "${helpers:-1} == 0" lost
row "held request released after the decision" "$release" "within 5 ms" "${release:-0} <= 5" ms
row "500 chats of 200 items restored" "$restore" "at most 200 ms" "${restore:-0} <= 200" ms
row "  service host started to ready over them" "$hoststart" "at most 200 ms" "${hoststart:-0} <= 200" ms
info "    its threads' time meanwhile" "$hoststartcpu" ms
info "    its page faults by then" "$hoststartfaults" ""
row "  resident memory with them (upper bound)" "$memory" "under 100 MiB" "${memory:-0} < 100" MiB
row "timers idle with ten chats open" "$timers" "under 1 % of one core" "${timers:-0} < 1" "%"
row "service host idle with 500 saved chats" "$hostidle" "under 1 % of one core" "${hostidle:-0} < 1" "%"
info "  its threads' wake-ups" "$hostwakeups" "/s"
row "  its resident memory" "$hostmemory" "under 100 MiB" "${hostmemory:-0} < 100" MiB
info "service host, long life: real helpers over 50 chats" "$longcalls" calls
row "  calls that failed" "$longfailed" "none" "${longfailed:-1} == 0" ""
row "  resident memory, end against start" "$longrss" "at most 8 MiB more" "${longrss:-0} <= 8" MiB
row "  descriptors, the same" "$longfds" "at most 4 more" "${longfds:-0} <= 4" ""
row "  threads, the same" "$longthreads" "at most 4 more" "${longthreads:-0} <= 4" ""
row "  state files, the same" "$longfiles" "no new one" "${longfiles:-0} <= 0" ""
row "  their bytes, the same" "$longstate" "at most 10 % more" "${longstate:-0} <= 10" "%"

shortcut=$(only bench_app_cursor_windows BM_ShortcutToPopupPainted ms)
alert=$(only bench_app_held_hook BM_HeldHookToGlowPainted ms)
changed=$(only bench_app_held_hook BM_RefreshAfterOneChatChanges ms)
mascot=$(only bench_app_mascot BM_MascotFrame/160 ms)
face=$(only bench_app_agent_face BM_WorkingFaceFrame ms)
dashboard=$(only bench_app_home_dashboard BM_DashboardEntranceFrame ms)
live=$(only bench_app_sessions_page BM_SessionsPageOpens/0 ms)
history=$(only bench_app_sessions_page BM_SessionsPageOpens/1 ms)
listframe=$(only bench_app_sessions_page BM_SessionsPageScrollFrame ms)
tabswitch=$(only bench_app_sessions_page BM_SessionsPageTabSwitch ms)
tick=$(only bench_app_sessions_page BM_SessionsPageTwentySecondRefresh ms)
listchange=$(only bench_app_sessions_page BM_SessionsPageOneChatChanges ms)
chat=$(only bench_app_chat_thread BM_OpenChatOf2000Rows ms)
chatframe=$(only bench_app_chat_thread BM_ScrolledFrameOf2000Rows ms)
popup=$(median bench_app_popup_frame BM_PopupFrameRingTurning)
[[ -n $popup ]] || popup=$(only bench_app_popup_frame BM_PopupFrameRingTurning ms)
opening=$(only bench_app_popup_frame BM_PopupOpeningFrame ms)
onboarding=$(only bench_app_onboarding BM_OnboardingCardIdle .cpu_percent)
onboardingwakeups=$(only bench_app_onboarding BM_OnboardingCardIdle .wakeups_s)
onboardingmascot=$(only bench_app_onboarding BM_OnboardingCardIdle .mascot_frames_per_s)
intro=$(only bench_app_onboarding BM_OnboardingIntroFrame ms)
introworst=$(only bench_app_onboarding BM_OnboardingIntroFrame .worst_ms)
entrance=$(only bench_app_onboarding BM_OnboardingCardEntranceFrame ms)
entranceworst=$(only bench_app_onboarding BM_OnboardingCardEntranceFrame .worst_ms)
glow=$(median bench_app_popup_frame BM_GlowFrame)
[[ -n $glow ]] || glow=$(only bench_app_popup_frame BM_GlowFrame ms)

echo
echo "== Performance of the application: figure beside target"
printf '%-52s %-18s %-34s %s\n' figure measured target verdict
row "shortcut to popup painted (offscreen)" "$shortcut" "at most 50 ms" "${shortcut:-0} <= 50" ms
row "real helper's held hook to glow painted, 500 chats" "$alert" "at most 50 ms" "${alert:-0} <= 50" ms
row "  store refresh after one chat changes" "$changed" "within a frame, 16 ms" "${changed:-0} <= 16" ms
row "mascot frame at 2x (160 pt)" "$mascot" "at most 8 ms" "${mascot:-0} <= 8" ms
row "agent face frame at 2x" "$face" "at most 8 ms" "${face:-0} <= 8" ms
row "home dashboard entrance frame at 2x" "$dashboard" "at most 8 ms" "${dashboard:-0} <= 8" ms
row "sessions list, 500 chats of 200 items, opens (live)" "$live" "at most 100 ms" "${live:-0} <= 100" ms
row "  the same, history" "$history" "at most 100 ms" "${history:-0} <= 100" ms
row "  one scrolled frame at 2x" "$listframe" "at most 8 ms" "${listframe:-0} <= 8" ms
row "  tab switch painted" "$tabswitch" "at most 100 ms" "${tabswitch:-0} <= 100" ms
row "  20-s refresh followed (history tab)" "$tick" "within a frame, 16 ms" "${tick:-0} <= 16" ms
row "  one chat changes, followed" "$listchange" "within a frame, 16 ms" "${listchange:-0} <= 16" ms
row "chat of 2,000 rows opens" "$chat" "at most 150 ms" "${chat:-0} <= 150" ms
row "  one scrolled frame at 2x" "$chatframe" "at most 8 ms" "${chatframe:-0} <= 8" ms
row "one popup frame, ring turning, ratio 2" "$popup" "at most 8 ms" "${popup:-0} <= 8" ms
row "one popup opening frame (bar growing), ratio 2" "$opening" "at most 8 ms" "${opening:-0} <= 8" ms
row "one glow frame, ratio 2" "$glow" "at most 4 ms" "${glow:-0} <= 4" ms
row "first-run card while the user looks at it" "$onboarding" "at most 10 % of one core" "${onboarding:-0} <= 10" "%"
row "  its GUI thread's wake-ups" "$onboardingwakeups" "two a frame of its mascot at most" \
    "${onboardingwakeups:-0} <= 2 * ${onboardingmascot:-0}" /s
info "    its mascot's frames" "$onboardingmascot" /s
row "one onboarding intro frame, ratio 2 (mean)" "$intro" "at most 8 ms" "${intro:-0} <= 8" ms
row "  its worst frame" "$introworst" "at most 8 ms" "${introworst:-0} <= 8" ms
row "one frame of the card's entrance, ratio 2 (mean)" "$entrance" "at most 8 ms" "${entrance:-0} <= 8" ms
row "  its worst frame" "$entranceworst" "at most 8 ms" "${entranceworst:-0} <= 8" ms

wholeshortcut=$(only bench_whole_app BM_ShortcutToPopupDrawn ms)
wholereopen=$(only bench_whole_app BM_ShortcutRightAfterClose ms)
wholefirstshortcut=$(only bench_whole_app BM_FirstShortcutAfterStart ms)
wholeshortcutcard=$(only bench_whole_app BM_ShortcutToPopupDrawn .card_ms)
wholeshortcutlate=$(only bench_whole_app BM_ShortcutToPopupDrawn .card_late_ms)
wholefirstcard=$(only bench_whole_app BM_FirstShortcutAfterStart .card_ms)
wholeglowseen=$(only bench_whole_app BM_ShortcutToPopupDrawn .glow_seen_ms)
wholefirstglowseen=$(only bench_whole_app BM_FirstShortcutAfterStart .glow_seen_ms)
wholeglow=$(only bench_whole_app BM_HeldHookToGlowDrawn/0 ms)
wholeglowpanel=$(only bench_whole_app BM_HeldHookToGlowDrawn/1 ms)
wholeglowbusy=$(only bench_whole_app BM_HeldHookToGlowDrawn/2 ms)
wholeglowtrue=$(only bench_whole_app BM_HeldHookToGlowDrawn/0 .true_ms)
wholeglowbeyond=$(only bench_whole_app BM_HeldHookToGlowDrawn/0 .beyond_true_ms)
wholeglowbusytrue=$(only bench_whole_app BM_HeldHookToGlowDrawn/2 .true_ms)
wholeglowbusybeyond=$(only bench_whole_app BM_HeldHookToGlowDrawn/2 .beyond_true_ms)
wholeopen=$(only bench_whole_app BM_PanelOpenChatAndBack/200 .open_ms)
wholeback=$(only bench_whole_app BM_PanelOpenChatAndBack/200 .back_ms)
wholelongopen=$(only bench_whole_app BM_PanelOpenChatAndBack/2000 .open_ms)
wholelongback=$(only bench_whole_app BM_PanelOpenChatAndBack/2000 .back_ms)
wholearrow=$(only bench_whole_app BM_PanelSessionsPage .arrow_ms)
wholetolive=$(only bench_whole_app BM_PanelSessionsPage .to_live_ms)
wholetohistory=$(only bench_whole_app BM_PanelSessionsPage .to_history_ms)
wholesessionsback=$(only bench_whole_app BM_PanelSessionsPage .back_ms)
wholeidle=$(only bench_whole_app BM_WholeAppIdle .core_pct)
wholewakeups=$(only bench_whole_app BM_WholeAppIdle .wakeups_s)
wholeidlememory=$(only bench_whole_app BM_WholeAppIdle .rss_mib)
wholeafterload=$(only bench_whole_app BM_WholeAppIdleAfterLoad .core_pct)
wholeafterloadwakeups=$(only bench_whole_app BM_WholeAppIdleAfterLoad .wakeups_s)
wholememory=$(only bench_whole_app BM_WholeAppMemory .rss_mib)
wholepeak=$(only bench_whole_app BM_WholeAppMemory .peak_rss_mib)
wholesize=$(only bench_whole_app BM_WholeAppMemory '"\(.chats) chats of \(.items_each) items, one of \(.long_chat_items)"')

echo
echo "== The whole application on a private X desktop, from X events (${wholesize:-not run})"
printf '%-52s %-18s %-34s %s\n' figure measured target verdict
row "shortcut pressed to the opening drawn (its glow)" "$wholeshortcut" "one frame: at most 17 ms" "${wholeshortcut:-0} <= 17" ms
row "  the first press, a second after the app started" "$wholefirstshortcut" "one frame: at most 17 ms" \
    "${wholefirstshortcut:-0} <= 17" ms
row "  its glow's first frame seen on the screen" "$wholeglowseen" "one frame: at most 17 ms" "${wholeglowseen:-0} <= 17" ms
row "    the same on the first press" "$wholefirstglowseen" "one frame: at most 17 ms" "${wholefirstglowseen:-0} <= 17" ms
row "  the card's face, past its 0.2-s step" "$wholeshortcutlate" "at most 50 ms" "${wholeshortcutlate:-0} <= 50" ms \
    "${wholeshortcutlate:-0} >= 0"
info "  the card's face drawn, from the key" "$wholeshortcutcard" ms
info "  the same on the first press" "$wholefirstcard" ms
row "  pressed again as soon as the card has closed" "$wholereopen" "one frame: at most 17 ms" "${wholereopen:-0} <= 17" ms
row "real helper's held hook to glow drawn, panel closed" "$wholeglow" "one frame: at most 17 ms" "${wholeglow:-0} <= 17" ms
row "  the same, panel open" "$wholeglowpanel" "one frame: at most 17 ms" "${wholeglowpanel:-0} <= 17" ms
info "  spawning /bin/true just before it, the same way" "$wholeglowtrue" ms
row "  the glow beyond spawning /bin/true" "$wholeglowbeyond" "one frame: at most 17 ms" "${wholeglowbeyond:-0} <= 17" ms
info "  the same, every core busy with another program" "$wholeglowbusy" ms
info "    spawning /bin/true just before it" "$wholeglowbusytrue" ms
row "    the glow beyond spawning /bin/true" "$wholeglowbusybeyond" "one frame: at most 17 ms" \
    "${wholeglowbusybeyond:-0} <= 17" ms
row "panel: a chat opened, first frame after the click" "$wholeopen" "100 ms after its 0.09-s press" "${wholeopen:-0} <= 190" ms
row "  back to the home page" "$wholeback" "at most 100 ms" "${wholeback:-0} <= 100" ms
row "  a chat of 2,000 items opened, the same" "$wholelongopen" "100 ms after its 0.09-s press" "${wholelongopen:-0} <= 190" ms
row "  back from it" "$wholelongback" "at most 100 ms" "${wholelongback:-0} <= 100" ms
row "  Sessions arrow to the sessions page's first frame" "$wholearrow" "100 ms after its 0.1-s press" "${wholearrow:-0} <= 200" ms
row "  tab History to Live shown, from the click" "$wholetolive" "at most 100 ms" "${wholetolive:-0} <= 100" ms
row "  tab Live to History shown, from the click" "$wholetohistory" "at most 100 ms" "${wholetohistory:-0} <= 100" ms
row "  back from the sessions page" "$wholesessionsback" "at most 100 ms" "${wholesessionsback:-0} <= 100" ms
row "idle, windows hidden" "$wholeidle" "under 1 % of one core" "${wholeidle:-0} < 1" "%"
info "  its threads' wake-ups" "$wholewakeups" "/s"
info "  its resident memory then" "$wholeidlememory" MiB
row "idle after 100 chats x 10 events/s (5 s to 45 s)" "$wholeafterload" "under 1 % of one core" "${wholeafterload:-0} < 1" "%"
info "  its threads' wake-ups" "$wholeafterloadwakeups" "/s"
echo "  the popup open, every core busy with another program:"
# One row for each use of BM_OpenPopupOnAHeldRequest, by its argument.
uses=("on a held request, its ring open" "its ring closed, the permission row showing" "the bar alone, nothing held"
      "typing into the bar, 10 keys a second" "typing: the request's card comes and goes")
for use in "${!uses[@]}"; do
    share=$(only bench_whole_app "BM_OpenPopupOnAHeldRequest/$use" .core_pct)
    composited=$(only bench_whole_app_composited "BM_OpenPopupOnAHeldRequest/$use" .core_pct)
    row "  ${uses[$use]}" "$share" "under 8 % of one core" "${share:-0} < 8" "%"
    info "    its threads' wake-ups" "$(only bench_whole_app "BM_OpenPopupOnAHeldRequest/$use" .wakeups_s)" "/s"
    row "    the same with a compositor" "$composited" "under 8 % of one core" "${composited:-0} < 8" "%"
done
row "resident memory after the runs above" "$wholememory" "under 150 MiB" "${wholememory:-0} < 150" MiB
row "  its peak (VmHWM) through them" "$wholepeak" "at most 150 MiB" "${wholepeak:-0} <= 150" MiB
