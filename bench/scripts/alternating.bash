# Sourced by the comparison scripts beside it: runs corvane and its peers in turn and reports
# medians, with the machine's load printed around the runs.
#
# A script fills the associative array command_of (tool name -> command line, split on blanks and
# run in $out with stdout to $out/<tool>.raw and stderr to $out/<tool>.err), may fill ok_status
# (tool -> exit statuses taken as success, blank-separated; default "0") and calls
#   bench_alternate RUNS TOOL...
# Round r runs every tool once, starting with tool r mod n, so no tool always runs first. Each
# run is measured by measure.py (wall time, processor time, peak resident memory); the medians
# land in median_wall, median_cpu and median_rss_kb (per tool). bench_before_run, when set, is
# evaluated before every run (for example, to empty the page cache).

bench_scripts_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
declare -A command_of=() ok_status=() median_wall=() median_cpu=() median_rss_kb=()
bench_before_run=""

bench_load() { cut -d' ' -f1-3 /proc/loadavg; }
bench_print_load() { printf 'load average %s: %s (%s processors)\n' "$1" "$(bench_load)" "$(nproc)"; }

bench_median() {
  python3 -c 'import statistics, sys; print(f"{statistics.median(float(v) for v in sys.argv[1:]):.3f}")' "$@"
}
bench_ratio() {
  python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$1" "$2"
}

bench_alternate() {
  local runs=$1
  shift
  local tools=("$@")
  local count=${#tools[@]}
  local -A walls=() cpus=() rss=()
  local round k tool line wall cpu peak status
  for ((round = 0; round < runs; round++)); do
    for ((k = 0; k < count; k++)); do
      tool=${tools[(round + k) % count]}
      if [[ -n $bench_before_run ]]; then eval "$bench_before_run"; fi
      # shellcheck disable=SC2086 # a command line is split on blanks on purpose
      line=$(cd "$out" && python3 "$bench_scripts_dir/measure.py" "$out/$tool.raw" "$out/$tool.err" -- ${command_of[$tool]})
      read -r wall cpu peak status <<<"$line"
      if [[ " ${ok_status[$tool]:-0} " != *" $status "* ]]; then
        echo "$tool failed with status $status (see $out/$tool.err)" >&2
        exit 1
      fi
      walls[$tool]+="$wall "
      cpus[$tool]+="$cpu "
      rss[$tool]+="$peak "
    done
  done
  for tool in "${tools[@]}"; do
    # shellcheck disable=SC2086
    median_wall[$tool]=$(bench_median ${walls[$tool]})
    # shellcheck disable=SC2086
    median_cpu[$tool]=$(bench_median ${cpus[$tool]})
    # shellcheck disable=SC2086
    median_rss_kb[$tool]=$(bench_median ${rss[$tool]})
  done
}

# One table row per tool: medians of wall and processor seconds, peak memory, and the wall-time
# ratio to the first tool named.
bench_table() {
  local title=$1
  shift
  local first=$1 tool
  printf '%-34s %9s %9s %9s %12s\n' "$title" "wall s" "cpu s" "peak MB" "wall/$first"
  for tool in "$@"; do
    printf '%-34s %9s %9s %9s %12s\n' "$tool" "${median_wall[$tool]}" "${median_cpu[$tool]}" \
      "$(python3 -c "import sys; print(f'{float(sys.argv[1]) / 1024:.1f}')" "${median_rss_kb[$tool]}")" \
      "$(bench_ratio "${median_wall[$tool]}" "${median_wall[$first]}")"
  done
}
