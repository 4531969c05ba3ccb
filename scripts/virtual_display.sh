# Sourced by the scripts that need an X display. start_virtual_display starts Xvfb on a free
# display number, exports DISPLAY and sets virtual_display_pid; stop_virtual_display ends it.
# Wine's background processes must end (wineserver -w) before their display goes away.

start_virtual_display() {
  local size=${1:-1280x1024} number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" 2>/dev/null &
  virtual_display_pid=$!
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$number_file")"
  rm -f "$number_file"
}

stop_virtual_display() {
  if [ -n "${virtual_display_pid:-}" ]; then
    kill "$virtual_display_pid" 2>/dev/null
    wait "$virtual_display_pid" 2>/dev/null
    virtual_display_pid=""
    unset DISPLAY
  fi
}

# A display for a run of Wine programs: a run without one cannot go on, and Wine's background
# processes must end (wineserver -w, in the caller's WINEPREFIX) before their display goes away.
start_display_for_wine() {
  start_virtual_display "$@"
  if [ "$DISPLAY" = ":" ]; then
    echo "$(basename "$0"): Xvfb did not start" >&2
    exit 1
  fi
}

stop_display_for_wine() {
  timeout 30 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null
  stop_virtual_display
}
