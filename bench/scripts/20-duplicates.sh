#!/usr/bin/env bash
# Exact duplicates: corvane-bench duplicates beside jdupes, rmlint and fdupes on one generated
# tree of 50,000 files (made once under $CORVANE_BENCH_WORK and reused), and beside jdupes on a
# system folder (/usr; CORVANE_BENCH_SYSTEM_TREE names another, "none" skips it). Tools run in
# turn, each round starting with the next tool, $CORVANE_BENCH_RUNS rounds (at least 5); the
# script prints the medians of wall time, processor time and peak memory with the machine's load
# before and after, and fails unless every tool reports the same groups.
# Two more comparisons put corvane beside jdupes on the generated tree, again with identical groups:
#  - cold (CORVANE_BENCH_COLD=1 only, as root: it empties the page cache of the whole machine,
#    which slows everything else running there): the cache is emptied before every run
#    (echo 3 > /proc/sys/vm/drop_caches), so both read the tree from disk;
#  - 2 threads: both pinned to two processors (taskset -c 0,1) and corvane reads and compares
#    on two threads (--threads 2; jdupes uses one), as on a small machine.
# CORVANE_BENCH_SKIP_EXTRA=1 runs the warm comparison on the generated tree alone.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"
source "$(dirname "$0")/alternating.bash"

tree="$CORVANE_BENCH_WORK/duplicates-tree"
marker="$CORVANE_BENCH_WORK/duplicates-tree.complete"
out="${CORVANE_BENCH_OUT:-$CORVANE_BENCH_WORK}/duplicates-out"
runs=$(( ${CORVANE_BENCH_RUNS:-5} < 5 ? 5 : ${CORVANE_BENCH_RUNS:-5} ))
system_tree="${CORVANE_BENCH_SYSTEM_TREE:-/usr}"

for tool in jdupes rmlint fdupes; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/bootstrap --bench" >&2; exit 1; }
done

if [[ ! -f "$marker" ]]; then
  echo "generating 50,000 files under $tree (once)" >&2
  rm -rf "$tree"
  python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20240917)

def folder_for(n):
    folder = os.path.join(root, f"d{n % 40:02d}", f"s{(n // 40) % 25:02d}")
    os.makedirs(folder, exist_ok=True)
    return folder

def write(n, data):
    with open(os.path.join(folder_for(n), f"f{n:05d}.bin"), "wb") as out:
        out.write(data)

def random_size():
    pick = rng.random()
    if pick < 0.70:
        return rng.randrange(1, 16_384)          # small: most sizes collide with other files
    if pick < 0.95:
        return rng.randrange(16_384, 262_144)     # medium
    return rng.randrange(262_144, 4_194_304)      # large

# 40,000 distinct files, then 10,000 copies of randomly chosen ones (20 % of the tree).
originals = []
n = 0
for _ in range(40_000):
    data = rng.randbytes(random_size())
    write(n, data)
    originals.append(n)
    n += 1
sources = {}
for _ in range(10_000):
    source = rng.choice(originals)
    with open(os.path.join(folder_for(source), f"f{source:05d}.bin"), "rb") as f:
        data = f.read()
    write(n, data)
    n += 1

# Big files of one size that differ only in the middle (edges equal), only at the end, or not at
# all: the edge hash cannot tell the first kind apart, the whole-file hash must.
size = 24 << 20
base = rng.randbytes(size)
for k in range(6):
    middle = bytearray(base)
    middle[size // 2 + k] ^= 0xFF
    write(n, bytes(middle)); n += 1
    tail = bytearray(base)
    tail[size - 1 - k] ^= 0xFF
    write(n, bytes(tail)); n += 1
write(n, base); n += 1
write(n, base); n += 1
assert n == 50_014, n
PY
  touch "$marker"
fi

mkdir -p "$out"

# One line per group: its paths sorted and joined by tabs; lines sorted. Input: JSON from
# corvane-bench, or the blank-line-separated groups of jdupes, fdupes and rmlint -o fdupes.
normalise_json() { python3 -c '
import json, sys
for group in json.load(sys.stdin)["groups"]:
    print("\t".join(sorted(group["paths"])))' | LC_ALL=C sort; }
normalise_blocks() { python3 -c '
import sys
groups, current = [], []
for line in sys.stdin.read().split("\n"):
    if line.strip():
        current.append(line)
    elif current:
        groups.append(current); current = []
if current:
    groups.append(current)
for group in groups:
    if len(group) > 1:
        print("\t".join(sorted(group)))' | LC_ALL=C sort; }

# Every tool's groups (from its last run) against the first tool's; prints what differs.
same=yes
compare_groups() {
  local first=$1 tool
  for tool in "$@"; do
    if [[ $tool == corvane* ]]; then normalise_json <"$out/$tool.raw" >"$out/$tool.groups"
    else normalise_blocks <"$out/$tool.raw" >"$out/$tool.groups"; fi
  done
  for tool in "${@:2}"; do
    if ! cmp -s "$out/$first.groups" "$out/$tool.groups"; then
      same=no
      echo "MISMATCH: $first and $tool report different groups (see $out/$first.groups and $out/$tool.groups)" >&2
    fi
  done
}

# jdupes: -H counts hard links as duplicates and -A leaves hidden entries out, as corvane does.
command_of=(
  [corvane]="$CORVANE_BENCH duplicates $tree"
  [jdupes]="jdupes -r -q -H -A $tree"
  [rmlint]="rmlint -T df -o fdupes $tree"
  [fdupes]="fdupes -r -q $tree"
)
tools=(corvane jdupes rmlint fdupes)

# Warm the page cache so every tool reads from memory.
find "$tree" -type f -print0 | xargs -0 cat >/dev/null

bench_print_load before
bench_alternate "$runs" "${tools[@]}"
compare_groups "${tools[@]}"
groups=$(wc -l <"$out/corvane.groups")
bench_table "tree: 50,014 files, $groups groups (median of $runs)" "${tools[@]}"
printf 'same groups from all four: %s\n' "$same"
printf 'warm: corvane takes %sx the time and %sx the memory of jdupes\n' \
  "$(bench_ratio "${median_wall[corvane]}" "${median_wall[jdupes]}")" \
  "$(bench_ratio "${median_rss_kb[corvane]}" "${median_rss_kb[jdupes]}")"

if [[ ${CORVANE_BENCH_SKIP_EXTRA:-0} != 1 ]]; then
  # The system folder: what this user can read of it, hidden entries and links left out by both.
  if [[ $system_tree != none && -d $system_tree ]]; then
    command_of[corvane-system]="$CORVANE_BENCH duplicates $system_tree"
    command_of[jdupes-system]="jdupes -r -q -H -A $system_tree"
    find "$system_tree" -type f -print0 2>/dev/null | xargs -0 cat >/dev/null 2>&1 || true
    bench_alternate "$runs" corvane-system jdupes-system
    compare_groups corvane-system jdupes-system
    files=$(sed -n 's/^duplicates: \([0-9]*\) files.*/\1/p' "$out/corvane-system.err")
    bench_table "$system_tree: $files files (median of $runs)" corvane-system jdupes-system
    printf '%s: corvane takes %sx the time and %sx the memory of jdupes\n' "$system_tree" \
      "$(bench_ratio "${median_wall[corvane-system]}" "${median_wall[jdupes-system]}")" \
      "$(bench_ratio "${median_rss_kb[corvane-system]}" "${median_rss_kb[jdupes-system]}")"
  fi

  if [[ ${CORVANE_BENCH_COLD:-0} == 1 && $(id -u) == 0 && -w /proc/sys/vm/drop_caches ]]; then
    command_of[corvane-cold]="${command_of[corvane]}"
    command_of[jdupes-cold]="${command_of[jdupes]}"
    bench_before_run="sync; echo 3 >/proc/sys/vm/drop_caches"
    bench_alternate "$runs" corvane-cold jdupes-cold
    bench_before_run=""
    compare_groups corvane jdupes-cold corvane-cold
    printf 'cold: corvane %s s, jdupes %s s; corvane takes %sx the time of jdupes\n' "${median_wall[corvane-cold]}" \
      "${median_wall[jdupes-cold]}" "$(bench_ratio "${median_wall[corvane-cold]}" "${median_wall[jdupes-cold]}")"
  else
    echo "cold: skipped (CORVANE_BENCH_COLD=1, as root, empties the page cache before every run)"
  fi

  if command -v taskset >/dev/null && (($(nproc) >= 2)); then
    find "$tree" -type f -print0 | xargs -0 cat >/dev/null
    command_of[corvane-2-thread]="taskset -c 0,1 $CORVANE_BENCH duplicates --threads 2 $tree"
    command_of[jdupes-2-thread]="taskset -c 0,1 ${command_of[jdupes]}"
    bench_alternate "$runs" corvane-2-thread jdupes-2-thread
    compare_groups corvane jdupes-2-thread corvane-2-thread
    printf '2 threads: corvane %s s, jdupes %s s; corvane takes %sx the time of jdupes\n' "${median_wall[corvane-2-thread]}" \
      "${median_wall[jdupes-2-thread]}" "$(bench_ratio "${median_wall[corvane-2-thread]}" "${median_wall[jdupes-2-thread]}")"
  else
    echo "2-thread: skipped (needs taskset and two processors)"
  fi
fi
bench_print_load after
[[ $same == yes ]]
