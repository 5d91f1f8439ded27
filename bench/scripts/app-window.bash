# Sourced by the scripts that measure the app's window: the app to measure and a virtual X server
# of its own for it.
#
#   bench_app_window NAME APP_VARIABLE FIRST_DISPLAY TOOL...
# sets `app` to the app APP_VARIABLE names (else a Release build with the interface in
# build/release-app), checks that each TOOL is installed, makes $CORVANE_BENCH_WORK/NAME afresh as
# `work` (with a 0700 `work/run` for XDG_RUNTIME_DIR), starts Xvfb on the first free display from
# FIRST_DISPLAY on (1920 by 1200) and sets DISPLAY, LIBGL_ALWAYS_SOFTWARE=1 and XDG_RUNTIME_DIR.
# On exit the process in `app_pid` (when set) and the X server are ended.

bench_app_window() {
  local name=$1 variable=$2 first=$3
  shift 3
  app="${!variable:-}"
  if [[ -z "$app" ]]; then
    local build="${CORVANE_APP_BENCH_BUILD_DIR:-build/release-app}"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_SANITIZE=OFF -DCORVANE_BUILD_UI=ON >/dev/null
    cmake --build "$build" --target Corvane >/dev/null
    app="$PWD/$build/Corvane.app/Contents/MacOS/Corvane"
  fi
  local tool
  for tool in Xvfb "$@"; do
    command -v "$tool" >/dev/null || { echo "$name needs $tool (scripts/bootstrap --bench)" >&2; exit 1; }
  done
  work="$CORVANE_BENCH_WORK/$name"
  rm -rf "$work"
  mkdir -p "$work/run"
  chmod 0700 "$work/run"
  local display="" candidate
  for candidate in $(seq "$first" $((first + 30))); do
    if [[ ! -e /tmp/.X11-unix/X$candidate && ! -e /tmp/.X$candidate-lock ]]; then display=":$candidate"; break; fi
  done
  [[ -n "$display" ]] || { echo "no free X display" >&2; exit 1; }
  Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  bench_xvfb=$!
  app_pid=""
  trap bench_app_window_cleanup EXIT
  sleep 1
  export DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR="$work/run"
}

bench_app_window_cleanup() {
  if [[ -n "${app_pid:-}" ]]; then kill "$app_pid" 2>/dev/null || true; fi
  kill "$bench_xvfb" 2>/dev/null || true
}
