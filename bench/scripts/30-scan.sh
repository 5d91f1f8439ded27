#!/usr/bin/env bash
# The whole one-pass scan: corvane-bench scan --depth deep over one generated home folder of
# 200,000 files (made once under $CORVANE_BENCH_WORK and reused): application caches, logs,
# developer build folders, project dependency trees, documents with exact duplicates, large
# media files, downloads with installers and a Trash. Prints the medians of wall time, processor
# time and peak memory over $CORVANE_BENCH_RUNS runs (at least 5) with the machine's load before
# and after, each module's median wall and processor time (corvane-bench scan --timings), the
# module counts, the reclaimable bytes and the health score, and fails unless every run gives the
# same findings. There is no peer tool for this comparison.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"
source "$(dirname "$0")/alternating.bash"

home="$CORVANE_BENCH_WORK/scan-home"
root="$CORVANE_BENCH_WORK/scan-root"
marker="$CORVANE_BENCH_WORK/scan-home.complete"
out="${CORVANE_BENCH_OUT:-$CORVANE_BENCH_WORK}/scan-out"
runs=$(( ${CORVANE_BENCH_RUNS:-5} < 5 ? 5 : ${CORVANE_BENCH_RUNS:-5} ))

if [[ ! -f "$marker" ]]; then
  echo "generating a home folder of 200,000 files under $home (once)" >&2
  rm -rf "$home" "$root"
  mkdir -p "$root"
  python3 - "$home" <<'PY'
import os, random, sys
home = sys.argv[1]
rng = random.Random(20261217)
block = rng.randbytes(1 << 20)
count = 0

def write(relative, size=None, data=None):
    global count
    path = os.path.join(home, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        if data is not None:
            out.write(data)
        else:
            start = rng.randrange(0, len(block) - size) if size else 0
            out.write(block[start:start + size])
    count += 1

def sparse(relative, size):
    # Large media without using the disk space: the scanners see the size, reads return zeros.
    global count
    path = os.path.join(home, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.truncate(size)
    count += 1

def small():
    return rng.choice((0, 120, 800, 2500, 6000, 14000))

apps = [f"com.example.app{n:02d}" for n in range(40)]

# 40,000 cache files under ~/Library/Caches, one folder per application.
for n in range(40_000):
    write(f"Library/Caches/{apps[n % 40]}/c{(n // 40) % 20:02d}/f{n:05d}.cache", small())
# 10,000 logs.
for n in range(10_000):
    write(f"Library/Logs/{apps[n % 40]}/run-{n:05d}.log", small())
# 20,000 files of developer build output.
for n in range(20_000):
    write(f"Library/Developer/Xcode/DerivedData/Project{n % 20:02d}/Build/Intermediates/o{(n // 20) % 50:02d}/f{n:05d}.o", small())
# 30,000 files in project dependency trees, which a one-pass scan does not descend into.
for n in range(30_000):
    write(f"Projects/site{n % 30:02d}/node_modules/pkg{(n // 30) % 100:03d}/lib/f{n:05d}.js", small())

# 60,000 documents, 6,000 of them exact copies of others.
originals = []
for n in range(54_000):
    relative = f"Documents/folder{n % 60:02d}/sub{(n // 60) % 30:02d}/doc{n:05d}.txt"
    size = rng.randrange(200, 40_000)
    start = rng.randrange(0, len(block) - size)
    write(relative, data=block[start:start + size])
    originals.append((start, size))
for n in range(6_000):
    start, size = originals[rng.randrange(len(originals))]
    write(f"Documents/copies/set{n % 50:02d}/copy{n:05d}.txt", data=block[start:start + size])

# 9,960 pictures' worth of small files and 40 large media files (sizes all distinct but two copies).
for n in range(9_960):
    write(f"Pictures/Library/{n % 100:02d}/img{n:05d}.dat", small())
for n in range(38):
    sparse(f"Movies/clip{n:02d}.mov", 60_000_000 + n * 1_048_577)
sparse("Movies/Archive/clip00 copy.mov", 60_000_000)
sparse("Desktop/export.mov", 90_000_000)

# 20,000 downloads, installers and archives among them.
extensions = (".dmg", ".pkg", ".zip", ".pdf", ".txt", ".tar.gz")
for n in range(20_000):
    write(f"Downloads/batch{n % 40:02d}/file{n:05d}{extensions[n % len(extensions)]}", small())

# 10,000 on the Desktop, 0 elsewhere: the rest of the 200,000 goes into the Trash.
for n in range(10_000):
    write(f"Desktop/notes/n{n % 50:02d}/note{n:05d}.md", small())
remaining = 200_000 - count
for n in range(remaining):
    write(f".local/share/Trash/files/old{n:05d}.bin", small())
assert count == 200_000, count
PY
  touch "$marker"
fi

mkdir -p "$out"

# Warm the page cache so every run reads from memory.
find "$home" -type f -print0 | xargs -0 cat >/dev/null

# The findings of a run without what changes from run to run (times, dates, identifiers).
findings() { python3 -c '
import json, sys
data = json.load(open(sys.argv[1]))
summary = data["summary"]
print(json.dumps([summary["candidateCount"], summary["moduleCandidateCounts"], summary["reclaimableBytes"],
                  summary["healthScore"], sorted(data["selectionPlan"]["selectedCandidateKeys"])]))' "$1"; }

command_of[scan]="$CORVANE_BENCH scan --home $home --system-root $root --depth deep --timings"
: >"$out/scan-timings.txt"
bench_print_load before
same=yes
reference=""
for ((run = 1; run <= runs; run++)); do
  bench_alternate 1 scan
  grep '^module ' "$out/scan.err" >>"$out/scan-timings.txt" || true
  walls+=("${median_wall[scan]}"); cpus+=("${median_cpu[scan]}"); peaks+=("${median_rss_kb[scan]}")
  current=$(findings "$out/scan.raw")
  if [[ -z $reference ]]; then reference=$current; elif [[ $current != "$reference" ]]; then same=no; fi
done
median_wall[scan]=$(bench_median "${walls[@]}")
median_cpu[scan]=$(bench_median "${cpus[@]}")
median_rss_kb[scan]=$(bench_median "${peaks[@]}")
cp "$out/scan.raw" "$out/scan.json"
bench_table "home: 200,000 files, deep (median of $runs)" scan
bench_print_load after
echo "same findings in every run: $same"
python3 - "$out/scan-timings.txt" <<'PY'
import statistics, sys
walls, cpus = {}, {}
for line in open(sys.argv[1]):
    fields = line.split()  # module NAME WALL s wall CPU s processor, ...
    walls.setdefault(fields[1], []).append(float(fields[2]))
    cpus.setdefault(fields[1], []).append(float(fields[5]))
print("modules (median wall / processor s): " +
      ", ".join(f"{name} {statistics.median(walls[name]):.3f} / {statistics.median(cpus[name]):.3f}" for name in walls))
PY
python3 - "$out/scan.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
summary = data["summary"]
print(f"modules run: {', '.join(data['modulesRun'])}; not wired yet: {', '.join(data['modulesNotWired']) or 'none'}")
counts = ", ".join(f"{module} {count}" for module, count in summary["moduleCandidateCounts"].items())
print(f"findings: {summary['candidateCount']} ({counts}); notices: {summary['issueCount']}")
print(f"reclaimable: {summary['reclaimableBytes']:,} bytes; health score: {summary['healthScore']}")
plan = data["selectionPlan"]
print(f"plan: {len(plan['selectedCandidateKeys'])} auto-selected, {len(plan['reviewCandidateKeys'])} to review, "
      f"{len(plan['manualWorkflowCandidateKeys'])} guided, {len(plan['blockedCandidateKeys'])} blocked")
PY
[[ $same == yes ]]
