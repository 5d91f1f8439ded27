#!/usr/bin/env bash
# Silicon Health readings: corvane-bench silicon reads swap, paging and every process's command
# line and resident size from /proc, beside "ps -axww -o pid=,args=,rss=" (the tool the platform's
# own reading uses), each the best of ten runs on this machine's live process table. Also prints
# what the scan found and the battery and disk verdicts.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

home="$CORVANE_BENCH_WORK/silicon-home"
out="$CORVANE_BENCH_WORK/silicon-out"
runs="${CORVANE_BENCH_RUNS:-10}"
mkdir -p "$home" "$out"

"$CORVANE_BENCH" silicon --home "$home" --repeat "$runs" >"$out/silicon.json" 2>"$out/silicon.err"
ours=$(sed -n 's/.* reads in \([0-9.e-]*\) s$/\1/p' "$out/silicon.err")
processes=$(sed -n 's/^silicon readings: \([0-9]*\) processes.*/\1/p' "$out/silicon.err")

best=""
for ((run = 1; run <= runs; run++)); do
  t0=$(date +%s.%N)
  ps -axww -o pid=,args=,rss= >"$out/ps.txt"
  t1=$(date +%s.%N)
  seconds=$(python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$t0" "$t1")
  if [[ -z "$best" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "$best"; then
    best=$seconds
  fi
done

python3 - "$out/silicon.json" "$ours" "$best" "$processes" "$(wc -l <"$out/ps.txt")" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
ours, peer = float(sys.argv[2]), float(sys.argv[3])
print(f"readings: {sys.argv[4]} processes in {ours * 1000:.2f} ms; ps: {sys.argv[5].strip()} lines in {peer * 1000:.2f} ms "
      f"(ps / corvane = {peer / ours:.1f}x), best of runs")
names = ", ".join(f"{c['displayName']} ({c['kind']})" for c in data["candidates"])
print(f"findings: {names}; notices: {len(data['issues'])}")
battery = data["battery"]
print(f"battery: {'present' if battery['isPresent'] else 'none'}, condition {battery['condition']}, "
      f"health {battery.get('healthPercent', 'n/a')}%")
disk = data["disk"]
capacity = disk.get("capacity", {})
print(f"disk: {disk['smartHealth']['kind']} from {disk['smartSource']}, {capacity.get('usedPercent', 'n/a')}% used")
PY
