#!/usr/bin/env bash
# The app's resident memory over a session, on Mesa's software renderer (LIBGL_ALWAYS_SOFTWARE=1)
# under a virtual 1920 by 1200 X server, at two window sizes (1440 by 900, the default, and the whole
# screen), on a seeded home that has finished the first-run tour: after start (the dashboard), after
# a full scan (a click on the dashboard's Run button, at the window's default size, where it stands
# at a known place; done when the activity log records the completed scan), and after each of three
# rounds of every screen opened by its `corvane://module/<screen>` link, back on the dashboard.
# Resident memory is VmRSS of /proc/PID/status, 4 s after the last step. Aims: after three rounds
# at most 1.3 times the figure after start, and at most 450 MB at 1440 by 900. Each session also
# prints the main thread's longest time in a rest-time release (aim: none over 16 ms).
# CORVANE_MEMORY_APP names an app already built; otherwise a Release build with the interface in
# build/release-app. CORVANE_MEMORY_SCREENS lists the screens (module raw values) of a round;
# CORVANE_SEED_HOME names the seed-home tool when it is not beside the tree.
set -euo pipefail
: "${CORVANE_BENCH_WORK:?set by scripts/bench}"
source "$(dirname "$0")/alternating.bash"
source "$(dirname "$0")/app-window.bash"

bench_app_window memory CORVANE_MEMORY_APP 121 xdotool
seed="${CORVANE_SEED_HOME:-$(cd "$(dirname "$0")/../.." && pwd)/../shared/tools/seed-home}"
[[ -x "$seed" ]] || { echo "memory needs the seed-home tool at $seed" >&2; exit 1; }
screens=(${CORVANE_MEMORY_SCREENS:-dashboard vellScan clean guardModule tune apps files storageMap cloud localAI siliconHealth monitor shredder tools activity settings})
rounds=3
settle=4

rss_mb() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
window_of() { { xdotool search --pid "$1" --onlyvisible 2>/dev/null || true; } | head -1; }

# Sizes the window and lets it settle.
resize() {
  timeout 5 xdotool windowsize --sync "$1" "$2" "$3" 2>/dev/null || true
  sleep "$settle"
}

# One session at window size $1 by $2 ("screen" fills the X screen): prints its figures.
session() {
  local width=$1 height=$2 home="$work/home-$1x$2"
  "$seed" "$home" >/dev/null
  mkdir -p "$home/.local/share/Corvane"
  printf '{"corvane.hasCompletedOnboarding": true}\n' >"$home/.local/share/Corvane/defaults.json"
  HOME="$home" CORVANE_RELEASE_TIMES=1 "$app" >"$work/app-$1x$2.out" 2>"$work/app-$1x$2.err" &
  app_pid=$!
  local id=""
  for _ in $(seq 150); do
    id=$(window_of "$app_pid")
    [[ -n "$id" ]] && break
    sleep 0.2
  done
  [[ -n "$id" ]] || { echo "the app showed no window" >&2; exit 1; }
  resize "$id" "$width" "$height"
  local start scanned
  start=$(rss_mb "$app_pid")
  resize "$id" 1440 900
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool mousemove --window "$id" 532 254 click 1
  local activity="$home/.local/share/Corvane/activity.json" done=""
  for _ in $(seq 600); do
    if grep -q '"scanCompleted"' "$activity" 2>/dev/null; then done=1; break; fi
    sleep 0.5
  done
  [[ -n "$done" ]] || { echo "the scan did not complete (the Run button is no longer at 532,254?)" >&2; exit 1; }
  resize "$id" "$width" "$height"
  scanned=$(rss_mb "$app_pid")
  local figures=()
  for round in $(seq "$rounds"); do
    for screen in "${screens[@]}"; do
      HOME="$home" "$app" "corvane://module/$screen" >/dev/null 2>&1 || { echo "$screen: link refused" >&2; exit 1; }
      sleep 1.5
    done
    HOME="$home" "$app" "corvane://module/dashboard" >/dev/null 2>&1 || true
    sleep "$settle"
    figures+=("$(rss_mb "$app_pid")")
  done
  local size
  size=$(xdotool getwindowgeometry "$id" | awk '/Geometry:/ { print $2 }')
  printf '%-10s start %5s MB   after scan %5s MB   after rounds 1-3 %s MB   ratio %s\n' \
    "$size" "$start" "$scanned" "$(IFS=/; echo "${figures[*]}")" "$(bench_ratio "${figures[-1]}" "$start")"
  # The releases once a selection rests (CORVANE_RELEASE_TIMES): the longest the main thread spent
  # in one, and the longest trim on its worker.
  awk '/^left-screen release: main thread/ { n++; if ($5 > m) m = $5 }
       /^left-screen release: trim/ { if ($4 > t) t = $4 }
       END { printf "           %d releases: main thread at most %.1f ms, trim off it at most %.1f ms\n", n, m, t }' \
    "$work/app-$1x$2.err"
  if grep -q "Polish loop\|polish() loop" "$work/app-$1x$2.err"; then echo "  (the app printed a polish loop)"; fi
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""
}

bench_print_load before
echo "resident memory of the app (VmRSS), software rendering; aims: <= 1.3 x start after three rounds, <= 450 MB at 1440x900"
session 1440 900
session 1920 1200
bench_print_load after
