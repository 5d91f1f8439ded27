#!/usr/bin/env bash
# Exact duplicates: corvane-bench duplicates beside jdupes, rmlint and fdupes on one generated
# tree of 50,000 files (made once under $CORVANE_BENCH_WORK and reused). All four must report
# the same groups; the script prints each tool's best of three runs and the time ratios.
# Two more runs put corvane beside jdupes, the fastest peer, and again require identical groups:
#  - cold: the page cache is emptied before every run (echo 3 > /proc/sys/vm/drop_caches), so
#    both read the tree from disk; only as root, else skipped with a note;
#  - 2 threads: both pinned to two processors (taskset -c 0,1) and corvane reads and compares
#    on two threads (--threads 2; jdupes uses one), as on a small machine.
# CORVANE_BENCH_SKIP_EXTRA=1 runs the warm comparison alone.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

tree="$CORVANE_BENCH_WORK/duplicates-tree"
marker="$CORVANE_BENCH_WORK/duplicates-tree.complete"
out="$CORVANE_BENCH_WORK/duplicates-out"
runs="${CORVANE_BENCH_RUNS:-3}"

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
now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
ratio() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$1" "$2"; }

# One line per group: its paths sorted and joined by tabs; lines sorted. Input: JSON from
# corvane-bench, or the blank-line-separated groups of jdupes, fdupes and rmlint -o fdupes.
normalise_json() { python3 -c '
import json, sys
for group in json.load(sys.stdin):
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

declare -A command_of=(
  [corvane]="$CORVANE_BENCH duplicates $tree"
  [jdupes]="jdupes -r -q $tree"
  [rmlint]="rmlint -T df -o fdupes $tree"
  [fdupes]="fdupes -r -q $tree"
)
tools=(corvane jdupes rmlint fdupes)

# Warm the page cache so every tool reads from memory.
find "$tree" -type f -print0 | xargs -0 cat >/dev/null

declare -A best
for tool in "${tools[@]}"; do
  for ((run = 1; run <= runs; run++)); do
    t0=$(now)
    (cd "$out" && ${command_of[$tool]} >"$out/$tool.raw" 2>"$out/$tool.err")
    t1=$(now)
    seconds=$(elapsed "$t0" "$t1")
    if [[ -z "${best[$tool]:-}" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "${best[$tool]}"; then
      best[$tool]=$seconds
    fi
  done
  if [[ $tool == corvane ]]; then normalise_json <"$out/$tool.raw" >"$out/$tool.groups"
  else normalise_blocks <"$out/$tool.raw" >"$out/$tool.groups"; fi
done

same=yes
for tool in jdupes rmlint fdupes; do
  if ! cmp -s "$out/corvane.groups" "$out/$tool.groups"; then
    same=no
    echo "MISMATCH: corvane and $tool report different groups (see $out/corvane.groups and $out/$tool.groups)" >&2
  fi
done

groups=$(wc -l <"$out/corvane.groups")
fastest=jdupes
for tool in rmlint fdupes; do
  if python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "${best[$tool]}" "${best[$fastest]}"; then fastest=$tool; fi
done

printf '%-28s %10s %14s\n' "tree: 50,014 files, $groups groups" "seconds" "peer/corvane"
for tool in "${tools[@]}"; do
  printf '%-28s %10s %14s\n' "$tool" "${best[$tool]}" "$(ratio "${best[$tool]}" "${best[corvane]}")"
done
printf 'same groups from all four: %s; fastest peer %s is %sx the time of corvane\n' \
  "$same" "$fastest" "$(ratio "${best[$fastest]}" "${best[corvane]}")"
printf 'warm: corvane takes %sx the time of jdupes\n' "$(ratio "${best[corvane]}" "${best[jdupes]}")"

# Best of `runs` runs of corvane and jdupes under one setting ($1: a name; $2: a command run
# before every run, or empty; further arguments: a prefix for both commands); groups compared with
# the warm run's. Prints the two times and the ratio.
compare_with_jdupes() {
  local name=$1 before=$2
  shift 2
  local prefix=("$@")
  local -A best_here=()
  local extra_corvane=()
  [[ $name == 2-thread* ]] && extra_corvane=(--threads 2)
  for tool in corvane jdupes; do
    for ((run = 1; run <= runs; run++)); do
      [[ -n $before ]] && eval "$before"
      t0=$(now)
      if [[ $tool == corvane ]]; then
        (cd "$out" && "${prefix[@]}" $CORVANE_BENCH duplicates "${extra_corvane[@]}" "$tree" >"$out/$name-$tool.raw" 2>"$out/$name-$tool.err")
      else
        (cd "$out" && "${prefix[@]}" jdupes -r -q "$tree" >"$out/$name-$tool.raw" 2>"$out/$name-$tool.err")
      fi
      t1=$(now)
      seconds=$(elapsed "$t0" "$t1")
      if [[ -z "${best_here[$tool]:-}" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "${best_here[$tool]}"; then
        best_here[$tool]=$seconds
      fi
    done
  done
  normalise_json <"$out/$name-corvane.raw" >"$out/$name-corvane.groups"
  normalise_blocks <"$out/$name-jdupes.raw" >"$out/$name-jdupes.groups"
  for tool in corvane jdupes; do
    if ! cmp -s "$out/corvane.groups" "$out/$name-$tool.groups"; then
      same=no
      echo "MISMATCH: $tool reports other groups in the $name run (see $out/$name-$tool.groups)" >&2
    fi
  done
  printf '%s: corvane %s s, jdupes %s s; corvane takes %sx the time of jdupes\n' "$name" \
    "${best_here[corvane]}" "${best_here[jdupes]}" "$(ratio "${best_here[corvane]}" "${best_here[jdupes]}")"
}

if [[ ${CORVANE_BENCH_SKIP_EXTRA:-0} != 1 ]]; then
  if [[ $(id -u) == 0 && -w /proc/sys/vm/drop_caches ]]; then
    compare_with_jdupes cold "sync; echo 3 >/proc/sys/vm/drop_caches"
  else
    echo "cold: skipped (emptying the page cache needs root)"
  fi
  if command -v taskset >/dev/null && (($(nproc) >= 2)); then
    find "$tree" -type f -print0 | xargs -0 cat >/dev/null
    compare_with_jdupes 2-thread "" taskset -c 0,1
  else
    echo "2-thread: skipped (needs taskset and two processors)"
  fi
fi
[[ $same == yes ]]
