#!/usr/bin/env bash
# Moving files to the Trash as the app does it: 5,000 small files through the view model's section
# cleanup (corvane-app-actions-bench: one confirmation per file, the guard chain, a link-free walk
# to each file, the freedesktop Trash with its .trashinfo records, the audit and activity logs),
# beside trash-put (trash-cli) and gio trash on the same files, each in a fresh temporary home.
# All three are timed as whole processes, alternating, best of each; prints the times and ratios.
# Fails unless every tool moved every file into the home's Trash.
set -euo pipefail
: "${CORVANE_BENCH_WORK:?set by scripts/bench}"

count="${CORVANE_APP_ACTIONS_COUNT:-5000}"
runs="${CORVANE_BENCH_RUNS:-3}"

# The driver needs the Qt side of the build, which scripts/bench leaves out: its own build folder
# (or a driver already built, named by CORVANE_APP_ACTIONS_BENCH).
driver="${CORVANE_APP_ACTIONS_BENCH:-}"
if [[ -z "$driver" ]]; then
  build="${CORVANE_APP_BENCH_BUILD_DIR:-build/release-app}"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_UI=ON >/dev/null
  cmake --build "$build" --target corvane-app-actions-bench >/dev/null
  driver="$PWD/$build/bench/corvane-app-actions-bench"
fi

work=$(mktemp -d "$CORVANE_BENCH_WORK/app-actions-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A fresh home holding <count> files in one folder.
fresh_home() {
  local home="$work/home-$1"
  rm -rf "$home"
  mkdir -p "$home/clean-me" "$home/.local/share"
  python3 - "$home/clean-me" "$count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for index in range(count):
    with open(os.path.join(folder, f"f{index:05d}"), "wb") as out:
        out.write(b"x" * 512)
PY
  echo "$home"
}

# Every file gone from its folder and present, with its record, in the home's Trash.
check_moved() {
  local home="$1" tool="$2"
  local left trashed infos
  left=$(find "$home/clean-me" -type f | wc -l)
  trashed=$(find "$home/.local/share/Trash/files" -type f 2>/dev/null | wc -l)
  infos=$(find "$home/.local/share/Trash/info" -name '*.trashinfo' 2>/dev/null | wc -l)
  if [[ "$left" != 0 || "$trashed" != "$count" || "$infos" != "$count" ]]; then
    echo "$tool: $left files left, $trashed in the Trash, $infos records (expected 0, $count, $count)" >&2
    exit 1
  fi
}

now() { date +%s.%N; }
best() { python3 -c 'import sys; a, b = sys.argv[1], float(sys.argv[2]); print(b if not a else min(float(a), b))' "$1" "$2"; }

best_app=""
best_trash_put=""
best_gio=""
for ((run = 1; run <= runs; run++)); do
  home=$(fresh_home app)
  t0=$(now)
  HOME="$home" XDG_DATA_HOME="$home/.local/share" "$driver" --home "$home" --folder "$home/clean-me" --count "$count" >"$work/app.json"
  t1=$(now)
  check_moved "$home" corvane
  best_app=$(best "$best_app" "$(python3 -c "print($t1 - $t0)")")

  home=$(fresh_home trash-put)
  t0=$(now)
  (cd "$home/clean-me" && HOME="$home" XDG_DATA_HOME="$home/.local/share" trash-put -- f*)
  t1=$(now)
  check_moved "$home" trash-put
  best_trash_put=$(best "$best_trash_put" "$(python3 -c "print($t1 - $t0)")")

  home=$(fresh_home gio)
  t0=$(now)
  (cd "$home/clean-me" && HOME="$home" XDG_DATA_HOME="$home/.local/share" gio trash -- f*)
  t1=$(now)
  check_moved "$home" "gio trash"
  best_gio=$(best "$best_gio" "$(python3 -c "print($t1 - $t0)")")
done

python3 - "$count" "$best_app" "$best_trash_put" "$best_gio" "$work/app.json" <<'PY'
import json, sys
count = int(sys.argv[1])
app, trash_put, gio = (float(value) for value in sys.argv[2:5])
inner = json.load(open(sys.argv[5]))
print(f"{count:,} files to the Trash, best of runs (whole processes)")
print(f"  app (view model section cleanup): {app:.3f} s (the batch itself {inner['seconds']:.3f} s)")
print(f"  trash-put: {trash_put:.3f} s, ratio app/trash-put {app / trash_put:.3f}")
print(f"  gio trash: {gio:.3f} s, ratio app/gio {app / gio:.3f}")
PY
