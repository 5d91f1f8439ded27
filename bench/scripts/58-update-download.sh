#!/usr/bin/env bash
# Update downloads: corvane-bench update-download (the update installer's transport: HTTPS only,
# the cap held while the body streams to disk) beside curl -s -o, both fetching 200 MiB from the
# tests' HTTPS server on 127.0.0.1 with a certificate made for the run. Both must store every byte;
# with the cap one byte lower, update-download must refuse and store nothing. Prints each tool's
# best of three runs and the time ratio (aim: at most 1).
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

command -v curl >/dev/null || { echo "curl is missing" >&2; exit 1; }
work="$CORVANE_BENCH_WORK/update-download"
runs="${CORVANE_BENCH_RUNS:-3}"
bytes=209715200
rm -rf "$work"
mkdir -p "$work/fixtures" "$work/state" "$work/corvane" "$work/refused"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=localhost \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
head -c "$bytes" /dev/zero | tr '\0' 'u' >"$work/fixtures/Example.zip"

coproc server { exec python3 Tests/Support/https_server.py "$work/cert.pem" "$work/key.pem" "$work/fixtures" "$work/state"; }
server_pid=$server_PID
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
read -r port <&"${server[0]}"
url="https://127.0.0.1:$port/fixture/Example.zip"

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
ratio() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$1" "$2"; }

declare -A command_of=(
  [corvane]="$CORVANE_BENCH update-download $url $work/corvane --ca $work/cert.pem --allow-host 127.0.0.1 --max-bytes $bytes"
  [curl]="curl -sS --cacert $work/cert.pem --noproxy 127.0.0.1 -o $work/curl.body $url"
)
declare -A best
for tool in corvane curl; do
  for ((run = 1; run <= runs; run++)); do
    if [[ $tool == corvane ]]; then rm -f "$work/corvane/package.zip"; else rm -f "$work/curl.body"; fi
    t0=$(now)
    ${command_of[$tool]} >"$work/$tool.out" 2>"$work/$tool.err"
    t1=$(now)
    seconds=$(elapsed "$t0" "$t1")
    if [[ -z "${best[$tool]:-}" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "${best[$tool]}"; then
      best[$tool]=$seconds
    fi
  done
done

corvane_bytes=$(stat -c %s "$work/corvane/package.zip")
curl_bytes=$(stat -c %s "$work/curl.body")
cmp -s "$work/corvane/package.zip" "$work/fixtures/Example.zip" || { echo "update-download stored other bytes" >&2; exit 1; }
if "$CORVANE_BENCH" update-download "$url" "$work/refused" --ca "$work/cert.pem" --max-bytes $((bytes - 1)) >/dev/null 2>&1; then
  echo "the cap was not held" >&2
  exit 1
fi
[[ -z "$(ls -A "$work/refused")" ]] || { echo "a refused download left a file" >&2; exit 1; }

echo "update-download of $bytes bytes: corvane ${best[corvane]} s ($corvane_bytes bytes), curl ${best[curl]} s ($curl_bytes bytes), ratio $(ratio "${best[corvane]}" "${best[curl]}")"
[[ "$corvane_bytes" == "$bytes" && "$curl_bytes" == "$bytes" ]] || { echo "the tools disagree on the body" >&2; exit 1; }
