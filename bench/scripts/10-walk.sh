#!/usr/bin/env bash
# Folder walks and hashing: corvane-bench beside du and sha256sum on one generated tree of
# 100,000 files (made once under $CORVANE_BENCH_WORK and reused).
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

tree="$CORVANE_BENCH_WORK/walk-tree"
marker="$CORVANE_BENCH_WORK/walk-tree.complete"

if [[ ! -f "$marker" ]]; then
  echo "generating 100,000 files under $tree (once)" >&2
  rm -rf "$tree"
  python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20261216)
block = rng.randbytes(1 << 20)
count = 0
for top in range(100):
    for sub in range(10):
        folder = os.path.join(root, f"d{top:02d}", f"s{sub}")
        os.makedirs(folder, exist_ok=True)
        for n in range(100):
            # Mostly small files, some larger: about 0.9 GB in all.
            size = rng.choice((0, 100, 700, 3000, 9000, 30000)) if n % 50 else rng.randrange(100_000, 400_000)
            start = rng.randrange(0, len(block) - size) if size else 0
            with open(os.path.join(folder, f"f{n:03d}.bin"), "wb") as out:
                out.write(block[start:start + size])
            count += 1
assert count == 100_000
PY
  touch "$marker"
fi

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
field() { python3 -c "import json, sys; v = json.load(sys.stdin)[sys.argv[1]]; print(f'{v:.3f}' if isinstance(v, float) else v)" "$1"; }
ratio() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$1" "$2"; }

# Warm the page cache so both sides read from memory.
"$CORVANE_BENCH" walk "$tree" >/dev/null 2>&1 || true
du -s "$tree" >/dev/null

walk_json=$("$CORVANE_BENCH" walk "$tree" 2>/dev/null)
files=$(field files <<<"$walk_json")
ours_bytes=$(field allocatedBytes <<<"$walk_json")
ours_list=$(field listSeconds <<<"$walk_json")
ours_measure=$(field measureSeconds <<<"$walk_json")

t0=$(now); du_bytes=$(du -s -B1 "$tree" | cut -f1); t1=$(now)
du_seconds=$(elapsed "$t0" "$t1")

sha_json=$("$CORVANE_BENCH" sha256 "$tree" 2>/dev/null)
ours_sha=$(field seconds <<<"$sha_json")
ours_mbps=$(field megabytesPerSecond <<<"$sha_json")
hashed_bytes=$(field bytes <<<"$sha_json")

t0=$(now); find "$tree" -type f -print0 | xargs -0 sha256sum >/dev/null; t1=$(now)
peer_sha=$(elapsed "$t0" "$t1")
peer_mbps=$(python3 -c "import sys; print(f'{int(sys.argv[1]) / 1e6 / float(sys.argv[2]):.1f}')" "$hashed_bytes" "$peer_sha")

printf '%-34s %12s %12s %10s\n' "tree: $files files" "corvane" "peer" "peer/ours"
printf '%-34s %12s %12s %10s\n' "measure walk seconds (du -s)" "$ours_measure" "$du_seconds" "$(ratio "$du_seconds" "$ours_measure")"
printf '%-34s %12s %12s %10s\n' "listing walk seconds (du -s)" "$ours_list" "$du_seconds" "$(ratio "$du_seconds" "$ours_list")"
printf '%-34s %12s %12s %10s\n' "allocated bytes (du: + folders)" "$ours_bytes" "$du_bytes" "$(ratio "$du_bytes" "$ours_bytes")"
printf '%-34s %12s %12s %10s\n' "sha256 seconds (sha256sum)" "$ours_sha" "$peer_sha" "$(ratio "$peer_sha" "$ours_sha")"
printf '%-34s %12.1f %12s\n' "sha256 MB/s" "$ours_mbps" "$peer_mbps"
