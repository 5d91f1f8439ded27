#!/usr/bin/env bash
# Two builds of corvane-bench side by side (say the commit before a change and after it) on the
# same generated trees: the listing and measuring walks (walk tree, 100,000 files), the Files
# scan and the whole one-pass scan at deep depth (scan home, 200,000 files). Old and new runs
# alternate so a busy machine slows both alike; each figure is the best of RUNS. Both builds must
# give the same results (same counts and bytes, same findings in the same order), or it fails.
#
#   bench/compare-builds.sh OLD_BENCH NEW_BENCH [RUNS]      (RUNS defaults to 5)
#
# The trees live in $CORVANE_BENCH_WORK (default build/bench-work, shared with scripts/bench) and
# are made once by the generators in bench/scripts/10-walk.sh and 30-scan.sh.
# Not under bench/scripts/: scripts/bench runs everything there against peer tools.
set -euo pipefail
cd "$(dirname "$0")/.."

old="${1:?usage: bench/compare-builds.sh OLD_BENCH NEW_BENCH [RUNS]}"
new="${2:?usage: bench/compare-builds.sh OLD_BENCH NEW_BENCH [RUNS]}"
runs="${3:-5}"
work="${CORVANE_BENCH_WORK:-$PWD/build/bench-work}"
mkdir -p "$work"

# The generator of a bench script is its one Python here-document.
generate() { # script tree-name
  local script=$1 name=$2
  [[ -f "$work/$name.complete" ]] && return
  echo "generating $work/$name (once)" >&2
  rm -rf "${work:?}/$name"
  awk '/<<.PY.$/ { inside = 1; next } /^PY$/ { if (inside) exit } inside' "$script" | python3 - "$work/$name"
  touch "$work/$name.complete"
}
generate bench/scripts/10-walk.sh walk-tree
generate bench/scripts/30-scan.sh scan-home
mkdir -p "$work/scan-root"

# Warm the page cache so every run reads from memory.
find "$work/walk-tree" "$work/scan-home" -type f -print0 | xargs -0 cat >/dev/null

python3 - "$old" "$new" "$runs" "$work" <<'PY'
import json, subprocess, sys, time

old, new, runs, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
home, root, tree = f"{work}/scan-home", f"{work}/scan-root", f"{work}/walk-tree"

def run(bench, *arguments):
    started = time.monotonic()
    done = subprocess.run([bench, *arguments], capture_output=True, text=True)
    seconds = time.monotonic() - started
    if done.returncode != 0:
        sys.exit(f"{bench} {' '.join(arguments)} failed:\n{done.stderr}")
    return json.loads(done.stdout), seconds

def findings(candidates):
    return [(c.get("module"), c.get("kind"), c.get("path"), c.get("sizeBytes")) for c in candidates]

def measure(bench):
    walk, _ = run(bench, "walk", tree)
    files, files_seconds = run(bench, "files", "--home", home, "--depth", "deep")
    scan, scan_seconds = run(bench, "scan", "--home", home, "--system-root", root, "--depth", "deep")
    figures = {"walk list": walk["listSeconds"], "walk measure": walk["measureSeconds"],
               "files deep": files_seconds, "scan deep": scan_seconds}
    results = {"walk": [walk[k] for k in ("files", "allocatedBytes", "logicalBytes", "measuredBytes")],
               "files": findings(files["candidates"]), "files notices": len(files["issues"]),
               "scan": findings(scan["report"]["candidates"]), "scan summary": scan["summary"]}
    return figures, results

best = {old: {}, new: {}}
results = {}
for _ in range(runs):
    for bench in (old, new):
        figures, results[bench] = measure(bench)
        for name, seconds in figures.items():
            best[bench][name] = min(seconds, best[bench].get(name, seconds))

print(f"best of {runs} runs, alternating; walk tree {results[new]['walk'][0]:,} files, "
      f"scan home 200,000 files ({len(results[new]['scan'])} findings)")
print(f"{'':14} {'old s':>9} {'new s':>9} {'new/old':>8}")
for name in best[old]:
    o, n = best[old][name], best[new][name]
    print(f"{name:14} {o:9.3f} {n:9.3f} {n / o if o else float('nan'):8.2f}")
different = [key for key in results[old] if results[old][key] != results[new][key]]
if different:
    sys.exit(f"DIFFERENT RESULTS: {', '.join(different)}")
print("same results from both builds")
PY
