#!/usr/bin/env bash
# The program started where it can show no window (no graphical session, as
# over ssh; a session that cannot be reached; a window system the user named
# that cannot start) says so in one line that names the way to start it on
# a virtual screen, and ends with status 1: no page from Qt, no core dump,
# nothing made in the home folder.
#   NoWindowSystemTest.sh path/to/tarvo
set -uo pipefail
program=$1
work="$(mktemp -d "${TMPDIR:-/tmp}/no-window-system.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" TMPDIR="$work/tmp"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$TMPDIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0
check() {  # what; the words the line must hold; the environment of the run
  local what=$1 words=$2
  shift 2
  env "$@" "$program" >"$work/out" 2>"$work/err"
  local status=$?
  local lines
  lines=$(cat "$work/out" "$work/err" | wc -l)
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -qF "$words" "$work/err" ||
     ! grep -qF "To start it on a virtual screen instead: scripts/run --virtual-screen" "$work/err"; then
    echo "FAILED: $what: status $status, $lines lines:"
    cat "$work/out" "$work/err"
    failed=1
  fi
}
check "no graphical session" "neither DISPLAY nor WAYLAND_DISPLAY is set" XDG_RUNTIME_DIR=
check "a session that cannot be reached" "cannot reach the graphical session that DISPLAY=:31999 names" DISPLAY=:31999
check "a window system that cannot start" "QT_QPA_PLATFORM names (“no-such-platform”)" QT_QPA_PLATFORM=no-such-platform
if [ -n "$(ls -A "$HOME")" ]; then
  echo "FAILED: the home folder holds: $(ls -A "$HOME")"
  failed=1
fi
exit "$failed"
