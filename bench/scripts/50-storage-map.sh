#!/usr/bin/env bash
# The storage map's size tree beside du, gdu and ncdu on one generated tree of 300,000 files in
# eight levels, with hard links and sparse files and no hidden or skipped names (made once under
# $CORVANE_BENCH_WORK and reused). The totals must agree with du -x (allocated and apparent, each
# file once, folders' own blocks added); then each tool is timed warm, best of three, eight
# threads where it has threads.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

tree="$CORVANE_BENCH_WORK/storage-map-tree"
marker="$CORVANE_BENCH_WORK/storage-map-tree.complete"
threads="${CORVANE_BENCH_THREADS:-8}"

if [[ ! -f "$marker" ]]; then
  echo "generating 300,000 files in eight levels under $tree (once)" >&2
  rm -rf "$tree"
  python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20261217)
block = rng.randbytes(1 << 20)
branching = (8, 6, 5, 4, 3, 3, 2, 2)  # about 64,000 folders, the deepest eight levels down
folders = []
def make(path, level):
    os.makedirs(path, exist_ok=True)
    folders.append((path, level))
    if level < len(branching):
        for n in range(branching[level]):
            make(os.path.join(path, f"l{level}-{n}"), level + 1)
make(root, 0)
files = []
for i in range(300_000):
    # Deeper folders are more numerous, so most files land deep, as in a real home folder.
    folder, level = folders[rng.randrange(len(folders))]
    name = os.path.join(folder, f"f{i:06d}.bin")
    if i % 5000 == 17:
        with open(name, "wb") as out:  # sparse: 64 MiB long, a few blocks on disk
            out.write(block[:4096])
            out.truncate(64 << 20)
    else:
        size = rng.choice((0, 100, 700, 3000, 9000, 30000)) if i % 200 else rng.randrange(100_000, 400_000)
        start = rng.randrange(0, len(block) - size) if size else 0
        with open(name, "wb") as out:
            out.write(block[start:start + size])
    files.append(name)
for i in range(0, len(files), 1000):
    # A second name elsewhere for every thousandth file: counted once by everyone.
    target, _ = folders[rng.randrange(len(folders))]
    os.link(files[i], os.path.join(target, f"link{i:06d}.bin"))
PY
  touch "$marker"
fi

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
ratio() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$1" "$2"; }
field() { python3 -c "import json, sys; v = json.load(sys.stdin); [v := v[k] for k in sys.argv[1:]]; print(v)" "$@"; }
# Totals of an ncdu-format export (gdu writes the same form): every item's disk and apparent
# size, items with several names once by device and inode.
export_totals() {
  python3 -c '
import json, sys
data = json.load(sys.stdin)
seen = set(); disk = apparent = 0
def walk(node):
    global disk, apparent
    items = node if isinstance(node, list) else [node]
    for i, item in enumerate(items):
        if isinstance(item, list):
            walk(item)
            continue
        if item.get("hlnkc"):
            key = (item.get("dev"), item.get("ino"))
            if key in seen: continue
            seen.add(key)
        disk += item.get("dsize", 0); apparent += item.get("asize", 0)
walk(data[3])
print(disk, apparent)'
}
best_of_three() {
  local best=""
  for _ in 1 2 3; do
    local t0 t1 s
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    s=$(elapsed "$t0" "$t1")
    if [[ -z "$best" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$s" "$best"; then best=$s; fi
  done
  echo "$best"
}

# Warm the page cache and the inode cache.
du -s "$tree" >/dev/null

json=$("$CORVANE_BENCH" storage-map "$tree" --threads "$threads" 2>/dev/null)
ours_allocated=$(field totals allocatedBytes <<<"$json")
ours_apparent=$(field totals apparentBytes <<<"$json")
files=$(field totals files <<<"$json")
echo "corvane: root $(field rootSizeBytes <<<"$json") bytes, $(field nodeCount <<<"$json") nodes, $files files, $(field totals folders <<<"$json") folders"
du_allocated=$(du -s -B1 -x "$tree" | cut -f1)
du_apparent=$(du -sb -x "$tree" | cut -f1)
read -r gdu_allocated gdu_apparent < <(GOMAXPROCS="$threads" gdu -n -p -x -o- "$tree" | export_totals)
read -r ncdu_allocated ncdu_apparent < <(ncdu -0 -x -o- "$tree" | export_totals)

status=0
printf '%-26s %16s %16s\n' "totals" "allocated" "apparent"
printf '%-26s %16s %16s\n' "corvane (folders added)" "$ours_allocated" "$ours_apparent"
printf '%-26s %16s %16s\n' "du -s -B1 -x / du -sb -x" "$du_allocated" "$du_apparent"
printf '%-26s %16s %16s\n' "gdu export" "$gdu_allocated" "$gdu_apparent"
printf '%-26s %16s %16s\n' "ncdu export" "$ncdu_allocated" "$ncdu_apparent"
if [[ "$ours_allocated" != "$du_allocated" || "$ours_apparent" != "$du_apparent" ]]; then
  echo "storage-map: totals differ from du" >&2
  status=1
fi

ours_seconds=$(best_of_three "$CORVANE_BENCH" storage-map "$tree" --threads "$threads")
du_seconds=$(best_of_three du -s -B1 -x "$tree")
gdu_seconds=$(best_of_three env GOMAXPROCS="$threads" gdu -n -p -x -o- "$tree")
ncdu_seconds=$(best_of_three ncdu -0 -x -o- "$tree")

printf '%-34s %10s %10s\n' "warm seconds, best of 3 ($threads threads)" "seconds" "ours/peer"
printf '%-34s %10s %10s\n' "corvane-bench storage-map" "$ours_seconds" ""
printf '%-34s %10s %10s\n' "du -s -B1 -x" "$du_seconds" "$(ratio "$ours_seconds" "$du_seconds")"
printf '%-34s %10s %10s\n' "gdu -n -p -x -o-" "$gdu_seconds" "$(ratio "$ours_seconds" "$gdu_seconds")"
printf '%-34s %10s %10s\n' "ncdu -0 -x -o-" "$ncdu_seconds" "$(ratio "$ours_seconds" "$ncdu_seconds")"
exit "$status"
