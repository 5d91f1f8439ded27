#!/usr/bin/env bash
# Similar images: corvane-bench similar beside findimagedupes on one generated photo collection
# (about 2,000 JPEG and PNG files from 330 distinct pictures and their resized, recompressed,
# brightened, darkened, cropped, captioned and PNG-exported variants; made once under
# $CORVANE_BENCH_WORK and reused). Both tools compute every fingerprint from scratch: corvane has
# no cache and findimagedupes runs without a fingerprint database. The script prints each tool's
# best of three runs (wall-clock seconds, and the least processor seconds of any run: both tools
# use several cores, and on a shared machine processor time varies less), the time ratios, and
# each tool's groups scored against the generator's truth.
#
# Scoring. A true group is a picture with two or more files. It is found when some reported group
# holds at least two of its files, and complete when one reported group holds all of them. A
# reported group is a false merge when it holds files of two or more pictures. Pair figures count
# the pairs of files of one picture reported in one group (recall) and, of all pairs reported in
# one group, those of one picture (precision).
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

set_dir="$CORVANE_BENCH_WORK/similar-set"
marker="$CORVANE_BENCH_WORK/similar-set.complete"
photos="$set_dir/photos"
out="$CORVANE_BENCH_WORK/similar-out"
runs="${CORVANE_BENCH_RUNS:-3}"

command -v findimagedupes >/dev/null || { echo "findimagedupes is missing: run scripts/bootstrap --bench" >&2; exit 1; }

if [[ ! -f "$marker" ]]; then
  echo "generating the photo collection under $set_dir (once)" >&2
  rm -rf "$set_dir"
  "$CORVANE_BENCH" similar-set --out "$set_dir" --bases 330 --seed 20240917 >/dev/null
  touch "$marker"
fi

mkdir -p "$out"
load() { cut -d' ' -f1-3 /proc/loadavg; }
smaller() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$1" "$2"; }
# Runs a command with stdout and stderr to the given files; prints its wall-clock and processor
# (user and system, all its processes) seconds.
timed() { python3 - "$@" <<'PY'
import resource, subprocess, sys, time
stdout, stderr, command = sys.argv[1], sys.argv[2], sys.argv[3:]
start = time.monotonic()
with open(stdout, "wb") as out, open(stderr, "wb") as err:
    status = subprocess.run(command, stdout=out, stderr=err).returncode
wall = time.monotonic() - start
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
if status != 0:
    sys.exit(f"{command[0]} failed with status {status} (see {stderr})")
print(f"{wall:.3f} {usage.ru_utime + usage.ru_stime:.3f}")
PY
}

# One line per reported group: its paths relative to the collection, sorted and joined by tabs.
# Input: JSON from corvane-bench, or findimagedupes' one group per line, paths separated by spaces
# (the generated paths hold no spaces).
normalise_json() { python3 -c '
import json, os, sys
root = sys.argv[1]
for group in json.load(sys.stdin):
    print("\t".join(sorted(os.path.relpath(p, root) for p in group["paths"])))' "$photos" | LC_ALL=C sort; }
normalise_lines() { python3 -c '
import os, sys
root = sys.argv[1]
for line in sys.stdin:
    paths = line.split()
    if len(paths) > 1:
        print("\t".join(sorted(os.path.relpath(p, root) for p in paths)))' "$photos" | LC_ALL=C sort; }

declare -A command_of=(
  [corvane]="$CORVANE_BENCH similar $photos"
  [findimagedupes]="findimagedupes -R -q $photos"
)
tools=(corvane findimagedupes)

# Warm the page cache so every tool reads from memory.
find "$photos" -type f -print0 | xargs -0 cat >/dev/null

load_before=$(load)
declare -A best best_cpu
for tool in "${tools[@]}"; do
  for ((run = 1; run <= runs; run++)); do
    timing=$(cd "$out" && timed "$out/$tool.raw" "$out/$tool.err" ${command_of[$tool]})
    read -r seconds cpu <<<"$timing"
    if [[ -z "${best[$tool]:-}" ]] || smaller "$seconds" "${best[$tool]}"; then
      best[$tool]=$seconds
      [[ $tool == corvane ]] && cp "$out/$tool.err" "$out/$tool.best-err"
    fi
    if [[ -z "${best_cpu[$tool]:-}" ]] || smaller "$cpu" "${best_cpu[$tool]}"; then best_cpu[$tool]=$cpu; fi
  done
  if [[ $tool == corvane ]]; then normalise_json <"$out/$tool.raw" >"$out/$tool.groups"
  else normalise_lines <"$out/$tool.raw" >"$out/$tool.groups"; fi
done
load_after=$(load)

python3 - "$set_dir/truth.tsv" "$out" "${best[corvane]}" "${best[findimagedupes]}" "${best_cpu[corvane]}" \
  "${best_cpu[findimagedupes]}" "$load_before" "$load_after" "$(tail -n 1 "$out/corvane.best-err")" <<'PY'
import collections, csv, itertools, re, sys
(truth_file, out, corvane_seconds, peer_seconds, corvane_cpu, peer_cpu, load_before, load_after,
 corvane_steps) = sys.argv[1:]

base_of, kind_of, distance_of = {}, {}, {}
with open(truth_file) as f:
    for row in csv.DictReader(f, delimiter="\t"):
        base_of[row["path"]] = row["base"]
        kind_of[row["path"]] = row["kind"]
        distance_of[row["path"]] = int(row["hash_distance"])
members = collections.defaultdict(set)
for path, base in base_of.items():
    members[base].add(path)
true_groups = {base: files for base, files in members.items() if len(files) >= 2}
true_pairs = sum(len(files) * (len(files) - 1) // 2 for files in true_groups.values())

def score(tool):
    groups = []
    with open(f"{out}/{tool}.groups") as f:
        for line in f:
            paths = line.rstrip("\n").split("\t")
            unknown = [p for p in paths if p not in base_of]
            if unknown:
                sys.exit(f"{tool} reported files outside the collection: {unknown[:3]}")
            groups.append(paths)
    found = complete = false_merges = 0
    for base, files in true_groups.items():
        counts = [sum(1 for p in g if p in files) for g in groups]
        if any(c >= 2 for c in counts): found += 1
        if any(c == len(files) for c in counts): complete += 1
    reported_pairs = right_pairs = 0
    for g in groups:
        if len({base_of[p] for p in g}) > 1: false_merges += 1
        for a, b in itertools.combinations(g, 2):
            reported_pairs += 1
            right_pairs += base_of[a] == base_of[b]
    # Variants left out: files of true groups in no reported group with a file of their picture.
    grouped_with_own = set()
    for g in groups:
        by_base = collections.Counter(base_of[p] for p in g)
        grouped_with_own.update(p for p in g if by_base[base_of[p]] >= 2)
    missed = collections.Counter(kind_of[p] for files in true_groups.values() for p in files if p not in grouped_with_own)
    return dict(groups=len(groups), found=found, complete=complete, false_merges=false_merges,
                pair_recall=right_pairs / true_pairs if true_pairs else 0.0,
                pair_precision=right_pairs / reported_pairs if reported_pairs else 1.0, missed=missed)

scores = {tool: score(tool) for tool in ("corvane", "findimagedupes")}
n = len(true_groups)
beyond = sum(1 for p, d in distance_of.items() if d > 8)
ratio = float(peer_seconds) / float(corvane_seconds) if float(corvane_seconds) > 0 else float("nan")
# corvane also chooses the image to keep in each group, which findimagedupes doesn't: the finding
# step alone is its hashing and grouping time.
hashing = re.search(r"hashing and grouping ([0-9.]+) s", corvane_steps)
hashing_ratio = f"{float(peer_seconds) / float(hashing.group(1)):.2f}x" if hashing and float(hashing.group(1)) > 0 else "n/a"
cpu_ratio = float(peer_cpu) / float(corvane_cpu) if float(corvane_cpu) > 0 else float("nan")

print(f"collection: {len(base_of):,} files from {len(members)} pictures, {n} true groups ({true_pairs:,} same-picture pairs); "
      f"{beyond} variants lie more than 8 hash bits from their picture")
print(f"load average before {load_before}, after {load_after}; corvane steps: {corvane_steps}")
print(f"{'':16} {'seconds':>8} {'cpu s':>8} {'groups':>7} {'found':>9} {'complete':>9} {'false merges':>13} "
      f"{'pair recall':>12} {'pair precision':>15}")
for tool, seconds, cpu in (("corvane", corvane_seconds, corvane_cpu), ("findimagedupes", peer_seconds, peer_cpu)):
    s = scores[tool]
    print(f"{tool:16} {float(seconds):8.2f} {float(cpu):8.1f} {s['groups']:7} {s['found']:>4}/{n:<4} "
          f"{s['complete']:>4}/{n:<4} {s['false_merges']:13} {s['pair_recall']:12.3f} {s['pair_precision']:15.3f}")
for tool in ("corvane", "findimagedupes"):
    missed = scores[tool]["missed"]
    text = ", ".join(f"{kind} {count}" for kind, count in missed.most_common()) or "none"
    print(f"{tool} left out of their picture's group: {text}")
c, p = scores["corvane"], scores["findimagedupes"]
print(f"similar images: findimagedupes takes {ratio:.2f}x the time of corvane ({float(peer_seconds):.2f} s vs "
      f"{float(corvane_seconds):.2f} s; processor time {cpu_ratio:.2f}x; hashing and grouping alone {hashing_ratio}); "
      f"true groups found {c['found']}/{n} vs "
      f"{p['found']}/{n}, complete {c['complete']}/{n} vs {p['complete']}/{n}; false merges "
      f"{c['false_merges']} vs {p['false_merges']}")
PY
