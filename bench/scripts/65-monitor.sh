#!/usr/bin/env bash
# System monitor: corvane-bench monitor takes the snapshot with every monitor on (storage by
# statvfs, memory, battery, thermal state, interfaces and devices from /proc and /sys) and times
# each reader. Its readings are checked against df (statvfs of "/"), /proc/meminfo, nproc and
# /proc/net/dev, and its interface reader is timed beside "ip -s -j link" (best of runs).
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

home="$CORVANE_BENCH_WORK/monitor-home"
out="$CORVANE_BENCH_WORK/monitor-out"
runs="${CORVANE_BENCH_RUNS:-10}"
mkdir -p "$home" "$out"

# Free space moves while other programs write: df is read just before and just after.
df -B1 --output=size,avail / | tail -1 >"$out/df.txt"
"$CORVANE_BENCH" monitor --home "$home" --samples 200 --interval 1 >"$out/monitor.json" 2>"$out/monitor.err"
df -B1 --output=size,avail / | tail -1 >>"$out/df.txt"
cp /proc/net/dev "$out/net-dev.txt"

best=""
# iproute2 is not among the bench packages; without "ip" the readings are still checked.
command -v ip >/dev/null || runs=0
for ((run = 1; run <= runs; run++)); do
  t0=$(date +%s.%N)
  ip -s -j link >"$out/ip.json" 2>/dev/null || true
  t1=$(date +%s.%N)
  seconds=$(python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$t0" "$t1")
  if [[ -z "$best" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "$best"; then
    best=$seconds
  fi
done

python3 - "$out" "${best:-0}" "$(nproc)" <<'PY'
import json, re, sys
out, ip_seconds, processors = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
data = json.load(open(f"{out}/monitor.json"))
snapshot = data["snapshot"]
timings = {}
for line in open(f"{out}/monitor.err"):
    match = re.match(r"(\w+): median ([0-9.e-]+) ms, p95 ([0-9.e-]+) ms", line)
    if match:
        timings[match.group(1)] = (float(match.group(2)), float(match.group(3)))
problems = []

before, after = ([int(v) for v in line.split()] for line in open(f"{out}/df.txt"))
storage = snapshot.get("storage", {})
if storage.get("totalBytes") != before[0]:
    problems.append(f"storage total {storage.get('totalBytes')} != df {before[0]}")
low, high = sorted((before[1], after[1]))
if not (low - (64 << 20) <= storage.get("availableBytes", -1) <= high + (64 << 20)):
    problems.append(f"storage available {storage.get('availableBytes')} outside df's {low}..{high}")
meminfo = dict(line.split(":", 1) for line in open("/proc/meminfo"))
if snapshot["memory"]["physicalBytes"] != int(meminfo["MemTotal"].split()[0]) * 1024:
    problems.append("physical memory differs from MemTotal")
if snapshot["memory"]["activeProcessorCount"] != processors:
    problems.append(f"{snapshot['memory']['activeProcessorCount']} processors, nproc says {processors}")
later = {}
for line in open(f"{out}/net-dev.txt"):
    if ":" in line and "|" not in line:
        name, fields = line.split(":", 1)
        fields = fields.split()
        later[name.strip()] = (int(fields[0]), int(fields[8]))
for interface in snapshot["networkInterfaces"]:
    received, sent = later.get(interface["name"], (None, None))
    if received is None or not (interface["receivedBytes"] <= received and interface["sentBytes"] <= sent):
        problems.append(f"{interface['name']}: counters do not match /proc/net/dev")

cpu = data["cpuUtilization"]
print(f"snapshot: {len(snapshot['networkInterfaces'])} interfaces, {len(snapshot['connectedDevices'])} devices, "
      f"thermal {snapshot['memory']['thermalState']}, battery {snapshot['battery'].get('percent', 'n/a')}, "
      f"CPU {'n/a' if cpu is None else f'{cpu * 100:.0f}%'}")
for name, (median, p95) in timings.items():
    print(f"{name}: median {median:.3f} ms, p95 {p95:.3f} ms")
interfaces = timings.get("interfaces", (0, 0))[0] / 1000
if interfaces > 0 and ip_seconds > 0:
    print(f"ip -s -j link: {ip_seconds * 1000:.2f} ms (ip / corvane interfaces = {ip_seconds / interfaces:.1f}x), best of runs")
if problems:
    print("DISAGREES: " + "; ".join(problems))
    sys.exit(1)
print("agrees with df, /proc/meminfo, nproc and /proc/net/dev")
PY
