#!/usr/bin/env bash
# The one-pass scan as the app runs it: a deep full scan through the app's view model
# (corvane-app-scan-bench) on the 200,000-file home of 30-scan.sh, beside corvane-bench scan on the
# same home, alternating runs, best of each. Prints both times, their ratio, the app's main-thread
# slices (the longest and the median event delivery during the scan, best run) and the longest time
# the main thread stayed away from its event loop (the longest UI stall, over all runs).
# Fails when the two find different numbers of findings. Aim: every slice under 16 ms (one frame),
# time within 5%.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

home="$CORVANE_BENCH_WORK/scan-home"
root="$CORVANE_BENCH_WORK/scan-root"
out="${CORVANE_APP_SCAN_OUT:-$CORVANE_BENCH_WORK/app-scan-out}"
runs="${CORVANE_BENCH_RUNS:-3}"

if [[ ! -f "$CORVANE_BENCH_WORK/scan-home.complete" ]]; then
  CORVANE_BENCH_RUNS=1 bash "$(dirname "$0")/30-scan.sh" >/dev/null
fi

# The driver needs the Qt side of the build, which scripts/bench leaves out: its own build folder
# (or a driver already built, named by CORVANE_APP_SCAN_BENCH).
driver="${CORVANE_APP_SCAN_BENCH:-}"
if [[ -z "$driver" ]]; then
  build="${CORVANE_APP_BENCH_BUILD_DIR:-build/release-app}"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_SANITIZE=OFF -DCORVANE_BUILD_UI=ON >/dev/null
  cmake --build "$build" --target corvane-app-scan-bench >/dev/null
  driver="$PWD/$build/bench/corvane-app-scan-bench"
fi

mkdir -p "$out"
find "$home" -type f -print0 | xargs -0 cat >/dev/null  # warm the page cache

now() { date +%s.%N; }
best_engine=""
best_app=""
stall=""
work=""
slice=""
median=""
for ((run = 1; run <= runs; run++)); do
  t0=$(now)
  "$CORVANE_BENCH" scan --home "$home" --system-root "$root" --depth deep >"$out/engine.json" 2>"$out/engine.err"
  t1=$(now)
  "$driver" --home "$home" --system-root "$root" --depth deep >"$out/app.json" 2>"$out/app.err"
  t2=$(now)
  # Both timed the same way: the whole process, start to exit.
  read -r best_engine best_app stall work slice median < <(python3 - "$t0" "$t1" "$t2" "$out/app.json" "$best_engine" "$best_app" "$stall" "$work" "$slice" "$median" <<'PY'
import json, sys
t0, t1, t2, app_file, best_engine, best_app, stall, work, slice_, median = sys.argv[1:11]
engine = float(t1) - float(t0)
app_seconds = float(t2) - float(t1)
app = json.load(open(app_file))
best_engine = min(engine, float(best_engine)) if best_engine else engine
best_app = min(app_seconds, float(best_app)) if best_app else app_seconds
stall = max(app["longestStallMilliseconds"], float(stall)) if stall else app["longestStallMilliseconds"]
busy = app["longestMainThreadWorkMilliseconds"]
work = max(busy, float(work)) if work else busy
if not slice_ or app["longestSliceMilliseconds"] < float(slice_):
    slice_, median = app["longestSliceMilliseconds"], app["medianSliceMilliseconds"]
print(f"{best_engine:.3f} {best_app:.3f} {stall:.1f} {work:.1f} {float(slice_):.2f} {float(median):.3f}")
PY
)
done

python3 - "$out/engine.json" "$out/app.json" "$best_engine" "$best_app" "$stall" "$work" "$slice" "$median" <<'PY'
import json, os, sys
engine = json.load(open(sys.argv[1]))
app = json.load(open(sys.argv[2]))
best_engine, best_app, stall, work, slice_, median = (float(value) for value in sys.argv[3:9])
print(f"home: 200,000 files; deep one-pass scan, best of runs (whole processes)")
print(f"  app (view model, main thread watched): {best_app:.3f} s; corvane-bench scan: {best_engine:.3f} s; "
      f"ratio {best_app / best_engine:.3f}")
print(f"  main-thread slices (best run): longest {slice_:.2f} ms, median {median:.3f} ms; "
      f"load average {os.getloadavg()[0]:.2f}")
print(f"  longest UI stall over all runs: {stall:.1f} ms (the main thread's own processor time in it at most "
      f"{work:.1f} ms); published scan changes in the last run: {app['publishedChanges']}")
print(f"  findings: app {app['findings']}, corvane-bench {engine['summary']['candidateCount']}; "
      f"health score: app {app['healthScore']}, corvane-bench {engine['summary']['healthScore']}")
if app["findings"] != engine["summary"]["candidateCount"]:
    sys.exit("the app's scan and corvane-bench scan found different numbers of findings")
PY
