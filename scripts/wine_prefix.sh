# Sourced by every script that runs Windows programs under Wine: the Wine program, its quiet
# settings and the one-time boot of a prefix. The caller sets WINEPREFIX first.
#
#   wine_environment [OVERRIDES]  exports WINEDEBUG and WINEDLLOVERRIDES: the caller's overrides
#                                 if set, else no offer to install Mono or Gecko in a fresh
#                                 prefix; plus OVERRIDES (Wine's syntax) when given
#   boot_wine_prefix [--unmanaged]
#                                 boots $WINEPREFIX once; --unmanaged lets Wine draw the frames
#                                 itself instead of waiting for a window manager that is not there
#   $lumbrel_wine                 wine64 where it is installed, else wine

lumbrel_wine=$(command -v wine64 || command -v wine)

wine_environment() {
  export WINEDEBUG=-all
  WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  [ -z "${1:-}" ] || WINEDLLOVERRIDES+=";$1"
  export WINEDLLOVERRIDES
}

# The first boot of a prefix takes about ten seconds and must happen once: callers started in
# parallel wait on the lock until the prefix is ready, then go on without booting it again.
boot_wine_prefix() {
  local unmanaged=0 marker=$WINEPREFIX/.lumbrel-ready
  if [ "${1:-}" = --unmanaged ]; then
    unmanaged=1
    marker=$WINEPREFIX/.lumbrel-ready-unmanaged
  fi
  [ -f "$marker" ] && return 0
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    [ -f "$marker" ] && exit 0
    timeout 120 "$lumbrel_wine" wineboot --init >/dev/null 2>&1
    # Without a window manager, Wine waits two seconds for one whenever it hides or destroys a
    # managed window. Unmanaged windows are hidden at once, and Wine draws their frames itself.
    if [ "$unmanaged" = 1 ]; then
      timeout 60 "$lumbrel_wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    fi
    # wineboot returns before the prefix's registry is written out.
    timeout 60 wineserver -w
    touch "$marker"
  ) 9>"$WINEPREFIX/.lumbrel-boot.lock"
}
