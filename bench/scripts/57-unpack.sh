#!/usr/bin/env bash
# Update archives: corvane-bench unpack (the update installer's extraction, with its checks) beside
# unzip -q, both unpacking the same zip of 20,000 small files in 200 folders into empty folders.
# Both trees must list the same files with the same bytes. Prints each tool's best of three runs
# and the time ratio (aim: at most 1).
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

command -v unzip >/dev/null || { echo "unzip is missing" >&2; exit 1; }
work="$CORVANE_BENCH_WORK/unpack"
runs="${CORVANE_BENCH_RUNS:-3}"
files=20000
rm -rf "$work"
mkdir -p "$work"
python3 - "$work/tree.zip" "$files" <<'PY'
import sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
    for i in range(count):
        archive.writestr(f"Example.app/Contents/Resources/{i % 200:03d}/file-{i:05d}.txt", f"resource {i}\n" * (1 + i % 40))
PY

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
ratio() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$1" "$2"; }

declare -A best
for tool in corvane unzip; do
  for ((run = 1; run <= runs; run++)); do
    rm -rf "$work/$tool"
    mkdir -p "$work/$tool"
    t0=$(now)
    if [[ $tool == corvane ]]; then
      "$CORVANE_BENCH" unpack "$work/tree.zip" "$work/$tool" >"$work/$tool.out" 2>"$work/$tool.err"
    else
      unzip -q "$work/tree.zip" -d "$work/$tool"
    fi
    t1=$(now)
    seconds=$(elapsed "$t0" "$t1")
    if [[ -z "${best[$tool]:-}" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "${best[$tool]}"; then
      best[$tool]=$seconds
    fi
  done
done

count=$(find "$work/corvane" -type f | wc -l)
diff -r "$work/corvane" "$work/unzip" >/dev/null || { echo "the unpacked trees differ" >&2; exit 1; }
echo "unpack of $files files: corvane ${best[corvane]} s ($count files), unzip ${best[unzip]} s, ratio $(ratio "${best[corvane]}" "${best[unzip]}")"
[[ "$count" == "$files" ]] || { echo "corvane unpacked $count files, not $files" >&2; exit 1; }
