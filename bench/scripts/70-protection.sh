#!/usr/bin/env bash
# Marker detection: corvane-bench protection (the marker part of a deep protection scan) beside
# clamscan on one generated home folder of 100,000 files (made once under $CORVANE_BENCH_WORK and
# reused) with a 1,000-signature database given to both tools: as an unsigned payload to corvane,
# as a ClamAV .ndb file with the same markers to clamscan. Markers sit in about 1 % of the files
# and in some ZIP members, only where both tools look (script and text files, within the first
# MiB, plain ASCII, no hidden folders). The script fails unless both report the same (file,
# signature) pairs, lists the pairs, and prints the times (corvane's best of three) and the ratio.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

tree="$CORVANE_BENCH_WORK/protection-home"
signatures="$CORVANE_BENCH_WORK/protection-signatures"
marker="$CORVANE_BENCH_WORK/protection-home.complete"
out="$CORVANE_BENCH_WORK/protection-out"
runs="${CORVANE_BENCH_RUNS:-3}"

command -v clamscan >/dev/null || { echo "clamscan is missing: run scripts/bootstrap --bench" >&2; exit 1; }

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
now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
ratio() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$1" "$2"; }

# One "path<TAB>signature" line per pair, sorted and unique (a ZIP with two infected members is
# one pair for both tools).
normalise_corvane() { python3 -c '
import json, sys
for row in json.load(sys.stdin):
    print(row["path"] + "\t" + row["signatureID"])' | LC_ALL=C sort -u; }
normalise_clamscan() { python3 -c '
import sys
for line in sys.stdin:
    line = line.rstrip("\n")
    if not line.endswith(" FOUND"): continue
    path, _, name = line[:-len(" FOUND")].rpartition(": ")
    print(path + "\t" + name.removesuffix(".UNOFFICIAL"))' | LC_ALL=C sort -u; }

declare -A command_of=(
  [corvane]="$CORVANE_BENCH protection $tree --signatures $signatures/payload.json"
  [clamscan]="clamscan -r -i --allmatch --no-summary -d $signatures/markers.ndb $tree"
)
tools=(corvane clamscan)

# Warm the page cache so both tools read from memory.
find "$tree" -type f -print0 | xargs -0 cat >/dev/null

# clamscan takes minutes on this tree and many times corvane's time, so it runs once; corvane
# runs $runs times and its best counts.
declare -A runs_of=([corvane]=$runs [clamscan]=1)
declare -A best
for tool in "${tools[@]}"; do
  for ((run = 1; run <= runs_of[$tool]; run++)); do
    t0=$(now)
    status=0
    ${command_of[$tool]} >"$out/$tool.raw" 2>"$out/$tool.err" || status=$?
    t1=$(now)
    # clamscan exits 1 when it found something; anything else is a failure.
    if ((status != 0)) && ! [[ $tool == clamscan && $status == 1 ]]; then
      echo "$tool failed with status $status (see $out/$tool.err)" >&2
      exit 1
    fi
    seconds=$(elapsed "$t0" "$t1")
    if [[ -z "${best[$tool]:-}" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "${best[$tool]}"; then
      best[$tool]=$seconds
    fi
  done
done
normalise_corvane <"$out/corvane.raw" >"$out/corvane.pairs"
normalise_clamscan <"$out/clamscan.raw" >"$out/clamscan.pairs"

same=yes
if ! cmp -s "$out/corvane.pairs" "$out/clamscan.pairs"; then
  same=no
  echo "MISMATCH: corvane and clamscan flag different (file, signature) pairs:" >&2
  diff "$out/corvane.pairs" "$out/clamscan.pairs" | head -40 >&2 || true
fi

sed "s#^$tree/##" "$out/corvane.pairs"
pairs=$(wc -l <"$out/corvane.pairs")
printf '%-36s %10s %14s\n' "tree: 100,000 files + 20 ZIPs" "seconds" "time/corvane"
for tool in "${tools[@]}"; do
  printf '%-36s %10s %14s\n' "$tool" "${best[$tool]}" "$(ratio "${best[$tool]}" "${best[corvane]}")"
done
printf 'same (file, signature) pairs from both (%s pairs): %s; clamscan takes %sx the time of corvane (aim: 5x or more)\n' \
  "$pairs" "$same" "$(ratio "${best[clamscan]}" "${best[corvane]}")"
[[ $same == yes ]]
