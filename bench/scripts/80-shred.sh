#!/usr/bin/env bash
# Shredding: corvane-bench shred beside coreutils' shred (-n 1 -u and -n 3 -u) on one file of
# CORVANE_SHRED_BYTES (1 GiB by default) of random data, made afresh for each run under a private
# home in $CORVANE_BENCH_WORK. Prints each side's seconds and the ratios; the aim is within 10 %.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

bytes="${CORVANE_SHRED_BYTES:-1073741824}"
home="$CORVANE_BENCH_WORK/shred-home"
rm -rf "$home"
mkdir -p "$home/Documents"
seed="$CORVANE_BENCH_WORK/shred-seed.bin"
if [[ ! -f "$seed" || $(stat -c %s "$seed") -ne "$bytes" ]]; then
  head -c "$bytes" /dev/urandom >"$seed"
fi

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
fresh() { cp "$seed" "$1"; sync "$1"; }

for passes in 1 3; do
  target="$home/Documents/victim-$passes.bin"
  fresh "$target"
  json=$("$CORVANE_BENCH" shred --home "$home" --passes "$passes" --add "$target" --confirm "$target" 2>/dev/null)
  ours=$(python3 -c "import json, sys; print(f\"{json.load(sys.stdin)['seconds']:.3f}\")" <<<"$json")
  status=$(python3 -c "import json, sys; print(json.load(sys.stdin)['rows'][0]['status'])" <<<"$json")
  [[ "$status" == shredded && ! -e "$target" ]] || { echo "corvane-bench did not shred the file: $json"; exit 1; }

  fresh "$target"
  t0=$(now); shred -n "$passes" -u "$target"; t1=$(now)
  peer=$(elapsed "$t0" "$t1")
  ratio=$(python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$ours" "$peer")
  echo "$passes pass(es) on $bytes bytes: corvane ${ours}s, shred -n $passes -u ${peer}s (ratio $ratio)"
done
rm -rf "$home"
