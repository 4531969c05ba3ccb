# Sourced by the scripts whose Wine programs open windows: an X display of their own.
#   start_virtual_display   starts Xvfb on a free display number and exports DISPLAY;
#                           fails when Xvfb does not come up within ten seconds
#   stop_virtual_display    ends it; wait for Wine's processes (wineserver -w) first, or they
#                           complain about the lost display
virtual_display_pid=""

start_virtual_display() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
  virtual_display_pid=$!
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$number_file" ]; then
    rm -f "$number_file"
    stop_virtual_display
    echo "virtual-display.sh: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$number_file")"
  rm -f "$number_file"
}

stop_virtual_display() {
  if [ -n "$virtual_display_pid" ]; then
    kill "$virtual_display_pid" 2>/dev/null
    wait "$virtual_display_pid" 2>/dev/null
    virtual_display_pid=""
  fi
}
