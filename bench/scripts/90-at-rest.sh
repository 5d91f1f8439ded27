#!/usr/bin/env bash
# The window at rest: each screen's processor use 15 s after the last input, on Mesa's software
# renderer (LIBGL_ALWAYS_SOFTWARE=1, llvmpipe, what a machine without GPU drivers draws with) under
# a virtual X server at the window's default size. The app starts on a fresh home (onboarding
# first, then a home that has finished it); a click on the window's empty top left corner focuses
# it, a `corvane://module/<screen>` link opens the screen, and after 15 s the processor time the
# process takes over 10 s (user + system, /proc/PID/stat) is printed as a percentage of one
# processor, focused and after the focus has gone to another window. Aim: at most 2 % everywhere.
# CORVANE_AT_REST_APP names an app already built; otherwise a Release build with the interface in
# build/release-app. CORVANE_AT_REST_SCREENS lists the screens (module raw values) to measure.
set -euo pipefail
: "${CORVANE_BENCH_WORK:?set by scripts/bench}"
source "$(dirname "$0")/alternating.bash"
source "$(dirname "$0")/app-window.bash"

bench_app_window at-rest CORVANE_AT_REST_APP 90 xdotool xwininfo
screens=(${CORVANE_AT_REST_SCREENS:-dashboard vellScan clean guardModule tune apps files storageMap cloud localAI siliconHealth monitor shredder tools activity settings})
settle=15
window=10

ticks=$(getconf CLK_TCK)

# Processor time of $1 in clock ticks (user + system of all its threads).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Percentage of one processor that $1 used over $window seconds.
measure() {
  local before after
  before=$(cpu_ticks "$1")
  sleep "$window"
  after=$(cpu_ticks "$1")
  awk -v b="$before" -v a="$after" -v t="$ticks" -v w="$window" 'BEGIN { printf "%.1f", 100 * (a - b) / t / w }'
}
start_app() {
  local home="$1"
  HOME="$home" "$app" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  for _ in $(seq 100); do
    xdotool search --pid "$app_pid" --onlyvisible >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 3
}
focus_window() {
  local id
  id=$(xdotool search --pid "$app_pid" --onlyvisible | head -1)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool mousemove --window "$id" 4 4 click 1
}
# The focus goes to the screen's root window, as when another program's window takes it.
unfocus_window() {
  xdotool mousemove 1900 1190
  xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')" 2>/dev/null || true
}
report() { printf '%-16s %8s %% focused %8s %% not focused\n' "$1" "$2" "$3"; }

bench_print_load before
echo "screen at rest (${settle} s after the last input, ${window} s measured), % of one processor"

mkdir -p "$work/first-home"
start_app "$work/first-home"
focus_window
sleep "$settle"
focused=$(measure "$app_pid")
unfocus_window
sleep "$settle"
report onboarding "$focused" "$(measure "$app_pid")"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""

home="$work/home"
mkdir -p "$home/.local/share/Corvane"
printf '{"corvane.hasCompletedOnboarding": true}\n' >"$home/.local/share/Corvane/defaults.json"
start_app "$home"
for screen in "${screens[@]}"; do
  focus_window
  HOME="$home" "$app" "corvane://module/$screen" >/dev/null 2>&1 || { echo "$screen: link refused" >&2; exit 1; }
  sleep "$settle"
  focused=$(measure "$app_pid")
  unfocus_window
  sleep "$settle"
  report "$screen" "$focused" "$(measure "$app_pid")"
done
bench_print_load after
