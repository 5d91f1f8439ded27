#!/usr/bin/env bash
# Cloud transport: corvane-bench cloud-fetch beside curl, both fetching 8 MiB (the connectors'
# response cap, exactly) from the tests' HTTPS server on 127.0.0.1 with a certificate made for the
# run. Both must receive every byte; one byte more must be refused by cloud-fetch. Prints each
# tool's best of three runs and the time ratio.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

command -v curl >/dev/null || { echo "curl is missing" >&2; exit 1; }
work="$CORVANE_BENCH_WORK/cloud-fetch"
runs="${CORVANE_BENCH_RUNS:-3}"
bytes=8388608
rm -rf "$work"
mkdir -p "$work/fixtures" "$work/state"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=localhost \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

coproc server { exec python3 Tests/Support/https_server.py "$work/cert.pem" "$work/key.pem" "$work/fixtures" "$work/state"; }
server_pid=$server_PID
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
read -r port <&"${server[0]}"
url="https://127.0.0.1:$port/bytes/$bytes"

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
ratio() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'n/a')" "$1" "$2"; }

declare -A command_of=(
  [corvane]="$CORVANE_BENCH cloud-fetch $url --ca $work/cert.pem"
  [curl]="curl -sS --cacert $work/cert.pem --noproxy 127.0.0.1 -o $work/curl.body $url"
)
declare -A best
for tool in corvane curl; do
  for ((run = 1; run <= runs; run++)); do
    t0=$(now)
    ${command_of[$tool]} >"$work/$tool.out" 2>"$work/$tool.err"
    t1=$(now)
    seconds=$(elapsed "$t0" "$t1")
    if [[ -z "${best[$tool]:-}" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "${best[$tool]}"; then
      best[$tool]=$seconds
    fi
  done
done

corvane_bytes=$(python3 -c 'import json, sys; print(json.load(sys.stdin).get("bodyLength", -1))' <"$work/corvane.out")
curl_bytes=$(stat -c %s "$work/curl.body")
over=$($CORVANE_BENCH cloud-fetch "https://127.0.0.1:$port/bytes/$((bytes + 1))?length=no" --ca "$work/cert.pem" 2>/dev/null \
  | python3 -c 'import json, sys; print(json.load(sys.stdin).get("error", ""))' || true)

echo "cloud-fetch of $bytes bytes: corvane ${best[corvane]} s ($corvane_bytes bytes), curl ${best[curl]} s ($curl_bytes bytes), ratio $(ratio "${best[corvane]}" "${best[curl]}")"
echo "one byte over the cap: ${over:-accepted}"
[[ "$corvane_bytes" == "$bytes" && "$curl_bytes" == "$bytes" ]] || { echo "the tools disagree on the body" >&2; exit 1; }
[[ "$over" == "The provider returned an unreadable response." ]] || { echo "the cap was not held" >&2; exit 1; }
