#!/usr/bin/env bash
# Marker detection: corvane-bench protection (the marker part of a deep protection scan) beside
# grep -rFl and clamscan on one generated home folder of 100,000 files (made once under
# $CORVANE_BENCH_WORK and reused) with a 1,000-signature database: an unsigned payload for
# corvane, the same markers one a line for grep, a ClamAV .ndb file for clamscan. Markers sit in
# about 1 % of the files and in some ZIP members, only where all look (script and text files,
# within the first MiB, plain ASCII, no hidden folders).
# corvane and grep run in turn, each round starting with the next, $CORVANE_BENCH_RUNS rounds (at
# least 5), on all processors and pinned to two (taskset -c 0,1); the script prints the medians
# of wall and processor time, peak memory and bytes per processor-second, with the machine's load
# before and after. clamscan takes minutes and runs once (CORVANE_BENCH_SKIP_CLAMSCAN=1 leaves it
# out). The script fails unless grep lists exactly the files corvane flags outside ZIPs and
# clamscan reports the same (file, signature) pairs as corvane.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"
source "$(dirname "$0")/alternating.bash"

tree="$CORVANE_BENCH_WORK/protection-home"
signatures="$CORVANE_BENCH_WORK/protection-signatures"
marker="$CORVANE_BENCH_WORK/protection-home.complete"
out="${CORVANE_BENCH_OUT:-$CORVANE_BENCH_WORK}/protection-out"
runs=$(( ${CORVANE_BENCH_RUNS:-5} < 5 ? 5 : ${CORVANE_BENCH_RUNS:-5} ))
with_clamscan=$([[ ${CORVANE_BENCH_SKIP_CLAMSCAN:-0} == 1 ]] && echo no || echo yes)

if [[ $with_clamscan == yes ]]; then
  command -v clamscan >/dev/null || { echo "clamscan is missing: run scripts/bootstrap --bench" >&2; exit 1; }
fi

if [[ ! -f "$marker" ]]; then
  echo "generating 100,000 files and 1,000 signatures under $tree (once)" >&2
  rm -rf "$tree" "$signatures"
  mkdir -p "$signatures"
  python3 - "$tree" "$signatures" <<'PY'
import io, json, os, random, sys, zipfile
home, signatures = sys.argv[1], sys.argv[2]
rng = random.Random(20261217)
words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randrange(2, 10)))) for _ in range(4000)]
text = (" ".join(rng.choice(words) for _ in range(400_000)) + "\n").encode()

markers = [f"cvbench-{rng.getrandbits(64):016x}-{n:04d}" for n in range(1000)]
ids = [f"CVBENCH.SIG.{n:04d}" for n in range(1000)]
payload = {"version": "bench-protection-1", "issuedAt": "2026-12-17T00:00:00Z",
           "signatures": [{"identifier": ids[n], "displayName": f"Bench marker {n}", "marker": markers[n],
                           "threatClass": "bench", "confidence": "likely"} for n in range(1000)]}
with open(os.path.join(signatures, "payload.json"), "w") as f:
    json.dump(payload, f)
with open(os.path.join(signatures, "markers.ndb"), "w") as f:
    for n in range(1000):
        f.write(f"{ids[n]}:0:*:{markers[n].encode().hex()}\n")

def body(size, planted):
    start = rng.randrange(0, len(text) - size)
    data = bytearray(text[start:start + size])
    for m in planted:
        encoded = markers[m].encode()
        at = rng.randrange(0, max(1, min(size, 1 << 20) - len(encoded)))
        data[at:at + len(encoded)] = encoded
    return bytes(data)

def size():  # about 1.6 GB in all: mostly small files, a few past the 1 MiB that is read
    pick = rng.random()
    if pick < 0.85: return rng.randrange(200, 8_192)
    if pick < 0.99: return rng.randrange(8_192, 65_536)
    return rng.randrange(65_536, 1_500_000)

inspected = ["txt", "sh", "json", "py", "plist", "yml", ""]
other = ["md", "log", "csv", "html", "c"]
for n in range(100_000):
    folder = os.path.join(home, f"d{n % 50:02d}", f"s{(n // 50) % 20:02d}", f"t{(n // 1000) % 4}")
    os.makedirs(folder, exist_ok=True)
    checked = rng.random() < 0.6
    extension = rng.choice(inspected if checked else other)
    name = f"f{n:06d}" + (f".{extension}" if extension else "")
    planted = []
    if checked and rng.random() < 0.0167:
        planted = [rng.randrange(1000)]
        if rng.random() < 0.1: planted.append(rng.randrange(1000))
    with open(os.path.join(folder, name), "wb") as f:
        f.write(body(size(), planted))

os.makedirs(os.path.join(home, "Downloads"), exist_ok=True)
for z in range(20):
    with zipfile.ZipFile(os.path.join(home, "Downloads", f"bundle{z:02d}.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
        for member in range(rng.randrange(5, 50)):
            planted = [rng.randrange(1000)] if rng.random() < 0.1 else []
            archive.writestr(f"docs/part{member:03d}.txt", body(rng.randrange(200, 65_536), planted))
PY
  touch "$marker"
fi

mkdir -p "$out"

# One "path<TAB>signature" line per pair, sorted and unique (a ZIP with two infected members is
# one pair for both tools).
normalise_corvane() { python3 -c '
import json, sys
for row in json.load(sys.stdin):
    if "signatureID" in row: print(row["path"] + "\t" + row["signatureID"])' | LC_ALL=C sort -u; }
normalise_clamscan() { python3 -c '
import sys
for line in sys.stdin:
    line = line.rstrip("\n")
    if not line.endswith(" FOUND"): continue
    path, _, name = line[:-len(" FOUND")].rpartition(": ")
    print(path + "\t" + name.removesuffix(".UNOFFICIAL"))' | LC_ALL=C sort -u; }
# The files flagged outside archives, one a line, sorted: what grep -l lists.
files_outside_archives() { python3 -c '
import json, sys
for row in json.load(sys.stdin):
    if "signatureID" in row and not row.get("archiveMember"): print(row["path"])' | LC_ALL=C sort -u; }

python3 -c '
import json, sys
for signature in json.load(open(sys.argv[1]))["signatures"]:
    print(signature["marker"])' "$signatures/payload.json" >"$out/markers.txt"
bytes=$(find "$tree" -type f -printf '%s\n' | awk '{ total += $1 } END { printf "%d", total }')

# Warm the page cache so every tool reads from memory.
find "$tree" -type f -print0 | xargs -0 cat >/dev/null

command_of=(
  [corvane]="$CORVANE_BENCH protection $tree --signatures $signatures/payload.json"
  [grep]="grep -rFl -f $out/markers.txt $tree"
  [corvane-2-processors]="taskset -c 0,1 $CORVANE_BENCH protection $tree --signatures $signatures/payload.json --threads 2"
  [grep-2-processors]="taskset -c 0,1 grep -rFl -f $out/markers.txt $tree"
)
ok_status=([grep]="0 1" [grep-2-processors]="0 1")

same=yes
check_grep() {
  files_outside_archives <"$out/$1.raw" >"$out/$1.files"
  LC_ALL=C sort -u "$out/$2.raw" >"$out/$2.files"
  if ! cmp -s "$out/$1.files" "$out/$2.files"; then
    same=no
    echo "MISMATCH: $1 and $2 list different files:" >&2
    diff "$out/$1.files" "$out/$2.files" | head -20 >&2 || true
  fi
}
per_processor_second() {
  python3 -c "import sys; b, c = float(sys.argv[1]), float(sys.argv[2]); print(f'{b / c / 1e6:.0f} MB' if c > 0 else 'n/a')" "$bytes" "$1"
}

bench_print_load before
bench_alternate "$runs" corvane grep
check_grep corvane grep
normalise_corvane <"$out/corvane.raw" >"$out/corvane.pairs"
pairs=$(wc -l <"$out/corvane.pairs")
bench_table "tree: 100,000 files + 20 ZIPs, $(python3 -c "print(f'{$bytes / 1e9:.2f}')") GB (median of $runs)" corvane grep
printf 'per processor-second: corvane %s, grep %s; grep takes %sx the time of corvane\n' \
  "$(per_processor_second "${median_cpu[corvane]}")" "$(per_processor_second "${median_cpu[grep]}")" \
  "$(bench_ratio "${median_wall[grep]}" "${median_wall[corvane]}")"

if command -v taskset >/dev/null && (($(nproc) >= 2)); then
  bench_alternate "$runs" corvane-2-processors grep-2-processors
  check_grep corvane-2-processors grep-2-processors
  normalise_corvane <"$out/corvane-2-processors.raw" | cmp -s - "$out/corvane.pairs" || {
    same=no
    echo "MISMATCH: corvane on two processors flags other pairs" >&2
  }
  bench_table "2 processors (median of $runs)" corvane-2-processors grep-2-processors
  printf '2 processors: grep takes %sx the time of corvane (aim: 2x or more)\n' \
    "$(bench_ratio "${median_wall[grep-2-processors]}" "${median_wall[corvane-2-processors]}")"
else
  echo "2 processors: skipped (needs taskset and two processors)"
fi

if [[ $with_clamscan == yes ]]; then
  command_of[clamscan]="clamscan -r -i --allmatch --no-summary -d $signatures/markers.ndb $tree"
  ok_status[clamscan]="0 1" # 1: something was found
  bench_alternate 1 clamscan
  normalise_clamscan <"$out/clamscan.raw" >"$out/clamscan.pairs"
  if ! cmp -s "$out/corvane.pairs" "$out/clamscan.pairs"; then
    same=no
    echo "MISMATCH: corvane and clamscan flag different (file, signature) pairs:" >&2
    diff "$out/corvane.pairs" "$out/clamscan.pairs" | head -40 >&2 || true
  fi
  printf 'clamscan (once): %s s; it takes %sx the time of corvane (aim: 5x or more)\n' "${median_wall[clamscan]}" \
    "$(bench_ratio "${median_wall[clamscan]}" "${median_wall[corvane]}")"
fi
bench_print_load after
printf 'same detections (%s pairs) from every tool: %s\n' "$pairs" "$same"
[[ $same == yes ]]
