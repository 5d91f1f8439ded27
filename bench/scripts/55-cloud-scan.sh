#!/usr/bin/env bash
# Cloud scan: corvane-bench cloud-scan beside jdupes -r on one generated home (made once under
# $CORVANE_BENCH_WORK and reused): a Dropbox root of 5,000 files (200 of them large), copies of
# 80 large cloud files in Movies and Downloads (20 in both), 40 local files of a cloud file's
# length that differ only in their last byte, and unrelated local files. Both tools must name the
# same (cloud file, local copy) pairs among files of at least the large-file threshold; the script
# prints each tool's best of three runs and the time ratio.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

home="$CORVANE_BENCH_WORK/cloud-scan-home"
marker="$CORVANE_BENCH_WORK/cloud-scan-home.complete"
out="$CORVANE_BENCH_WORK/cloud-scan-out"
runs="${CORVANE_BENCH_RUNS:-3}"
threshold=262144

command -v jdupes >/dev/null || { echo "jdupes is missing: run scripts/bootstrap --bench" >&2; exit 1; }

if [[ ! -f "$marker" ]]; then
  echo "generating the cloud home under $home (once)" >&2
  rm -rf "$home"
  python3 - "$home" "$threshold" <<'PY'
import os, random, sys
home, threshold = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261217)
dropbox = os.path.join(home, "Library", "CloudStorage", "Dropbox")

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)

large = []
for n in range(5000):
    folder = os.path.join(dropbox, f"p{n % 25:02d}", f"s{(n // 25) % 8}")
    if n % 25 == 7:  # 200 large files of distinct lengths, all unique content
        data = rng.randbytes(threshold + 4096 * (n // 25) + rng.randrange(1, 4096))
        path = os.path.join(folder, f"large{n:04d}.mov")
        large.append((path, data))
    else:
        data = rng.randbytes(rng.randrange(1, 16384))
        path = os.path.join(folder, f"f{n:04d}.bin")
    write(path, data)

for k, (path, data) in enumerate(large[:80]):
    name = os.path.basename(path)
    targets = ["Movies"] if k < 40 else ["Downloads"]
    if k % 4 == 0:
        targets = ["Movies", "Downloads"]
    for target in targets:
        write(os.path.join(home, target, f"set{k % 5}", f"copy-{name}"), data)
for k, (path, data) in enumerate(large[100:140]):
    other = bytearray(data)
    other[-1] ^= 0xFF
    write(os.path.join(home, "Downloads", "near", f"near-{k}.mov"), bytes(other))
for k in range(300):
    write(os.path.join(home, "Movies" if k % 2 else "Downloads", "misc", f"m{k}.bin"),
          rng.randbytes(rng.randrange(1, threshold * 2)))
PY
  touch "$marker"
fi

mkdir -p "$out"
now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
ratio() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$1" "$2"; }

dropbox="$home/Library/CloudStorage/Dropbox"
declare -A command_of=(
  [corvane]="$CORVANE_BENCH cloud-scan --home $home --large-file-threshold $threshold"
  [jdupes]="jdupes -r -q $dropbox $home/Movies $home/Downloads"
)
tools=(corvane jdupes)

# One line per pair: cloud path, tab, local path; lines sorted.
pairs_corvane() { python3 -c '
import json, sys
home = sys.argv[1]
for c in json.load(sys.stdin)["candidates"]:
    m = c["metadata"]
    if m.get("redundantLocalCopy") == "true":
        print(home + m["cloudOriginalPath"][1:] + "\t" + home + m["localCopyPath"][1:])' "$home" | LC_ALL=C sort; }
pairs_jdupes() { python3 -c '
import os, sys
cloud_root, threshold = sys.argv[1] + "/", int(sys.argv[2])
groups, current = [], []
for line in sys.stdin.read().split("\n"):
    if line.strip():
        current.append(line)
    elif current:
        groups.append(current); current = []
if current:
    groups.append(current)
for group in groups:
    if os.path.getsize(group[0]) < threshold:
        continue
    cloud = [p for p in group if p.startswith(cloud_root)]
    local = [p for p in group if not p.startswith(cloud_root)]
    for c in cloud:
        for l in local:
            print(c + "\t" + l)' "$dropbox" "$threshold" | LC_ALL=C sort; }

find "$home" -type f -print0 | xargs -0 cat >/dev/null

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
done
pairs_corvane <"$out/corvane.raw" >"$out/corvane.pairs"
pairs_jdupes <"$out/jdupes.raw" >"$out/jdupes.pairs"

same=yes
if ! cmp -s "$out/corvane.pairs" "$out/jdupes.pairs"; then
  same=no
  echo "MISMATCH: corvane and jdupes name different pairs (see $out/corvane.pairs and $out/jdupes.pairs)" >&2
fi
pairs=$(wc -l <"$out/corvane.pairs")

printf '%-40s %10s %14s\n' "home: 5,000 cloud files, $pairs copies" "seconds" "peer/corvane"
for tool in "${tools[@]}"; do
  printf '%-40s %10s %14s\n' "$tool" "${best[$tool]}" "$(ratio "${best[$tool]}" "${best[corvane]}")"
done
printf 'same pairs: %s; jdupes is %sx the time of corvane\n' "$same" "$(ratio "${best[jdupes]}" "${best[corvane]}")"
[[ $same == yes ]]
