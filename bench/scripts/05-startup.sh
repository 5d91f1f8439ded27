#!/usr/bin/env bash
# Start-up: how long corvane-bench takes to print its usage message (no arguments), beside
# /bin/true as the floor of starting any program here. $CORVANE_BENCH_STARTUP_ROUNDS rounds (at
# least 5) of $CORVANE_BENCH_STARTUP_RUNS runs (at least 30) each; every round runs both programs,
# starting with the other one each time. Prints the medians over rounds of each round's median
# wall time and processor time (user + system, from the kernel's accounting of the child), the
# shared libraries the program maps at start and the dynamic loader's relocation counts, with the
# machine's load before and after. CORVANE_BENCH_STARTUP_PROGRAMS adds more programs to time
# (blank-separated paths, each run without arguments).
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}"
source "$(dirname "$0")/alternating.bash"

rounds=$(( ${CORVANE_BENCH_STARTUP_ROUNDS:-5} < 5 ? 5 : ${CORVANE_BENCH_STARTUP_ROUNDS:-5} ))
runs=$(( ${CORVANE_BENCH_STARTUP_RUNS:-30} < 30 ? 30 : ${CORVANE_BENCH_STARTUP_RUNS:-30} ))
# shellcheck disable=SC2206 # a blank-separated list on purpose
programs=("$CORVANE_BENCH" ${CORVANE_BENCH_STARTUP_PROGRAMS:-} /bin/true)

bench_print_load before
python3 - "$rounds" "$runs" "${programs[@]}" <<'PY'
import os, statistics, subprocess, sys, time

rounds, runs = int(sys.argv[1]), int(sys.argv[2])
programs = sys.argv[3:]
devnull = os.open(os.devnull, os.O_RDWR)

def run_once(program):
    started = time.perf_counter()
    pid = os.posix_spawn(program, [program], os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - started, usage.ru_utime + usage.ru_stime

walls = {p: [] for p in programs}
cpus = {p: [] for p in programs}
for r in range(rounds):
    order = programs[r % len(programs):] + programs[:r % len(programs)]
    for program in order:
        samples = [run_once(program) for _ in range(runs)]
        walls[program].append(statistics.median(s[0] for s in samples))
        cpus[program].append(statistics.median(s[1] for s in samples))

def libraries(program):
    listing = subprocess.run([program], env={**os.environ, "LD_TRACE_LOADED_OBJECTS": "1"},
                             capture_output=True, text=True).stdout
    return sum(1 for line in listing.splitlines() if "=>" in line)

def relocations(program):
    trace = subprocess.run([program], env={**os.environ, "LD_DEBUG": "statistics"},
                           capture_output=True, text=True).stderr
    counts = {}
    for line in trace.splitlines():
        text = line.split(":", 1)[-1].strip()
        for key in ("number of relocations", "number of relative relocations"):
            if text.startswith(key + ":"):
                counts.setdefault(key, text.split(":")[1].strip())
    return counts.get("number of relocations", "?"), counts.get("number of relative relocations", "?")

print(f"start-up, medians of {rounds} rounds of {runs} runs   wall ms    cpu ms  libraries  relocations (symbol / relative)")
floor = statistics.median(walls[programs[-1]])
for program in programs:
    wall = statistics.median(walls[program]) * 1000
    cpu = statistics.median(cpus[program]) * 1000
    symbol, relative = relocations(program)
    print(f"{os.path.basename(program):<40} {wall:9.2f} {cpu:9.2f} {libraries(program):10d}  {symbol} / {relative}")
print(f"{os.path.basename(programs[0])} takes {statistics.median(walls[programs[0]]) / floor:.1f}x the time of {os.path.basename(programs[-1])}")
PY
bench_print_load after
