#!/usr/bin/env bash
# Ctrl+C on the program run on a virtual screen (scripts/virtual-screen,
# which scripts/run --virtual-screen uses) ends the program first, then the
# screen, with status 0, and says nothing on the way: started outside a login
# session (no XDG_RUNTIME_DIR), as su or a remote shell leaves it, the
# program and the script print not a line. The interrupt goes to the whole
# process group, as a terminal sends it.
#   VirtualScreenTest.sh path/to/scripts/virtual-screen path/to/tarvo
set -uo pipefail
script=$1
program=$2
work="$(mktemp -d "${TMPDIR:-/tmp}/virtual-screen-test.XXXXXX")"
# Whatever a failed run left running from its folder is ended with it.
cleanup() {
  for cmdline in /proc/[0-9]*/cmdline; do
    if grep -qsaF "$work/" "$cmdline"; then
      pid="${cmdline#/proc/}"
      kill -TERM "${pid%/cmdline}" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" TMPDIR="$work/tmp"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$TMPDIR"
# (QT_QPA_PLATFORM too: the program is to run on the virtual screen, not on
# a platform a developer's shell may have chosen for headless tests.)
unset DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR QT_QPA_PLATFORM
# Under AddressSanitizer: the X keyboard library (libxkbcommon-x11) reads past
# the end of a reply of the X server in strndup while Qt connects, which
# ASan's strndup check reports; that code is not ours, and this test is about
# the script, so that one check is left out.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:intercept_strndup=0"
fail() {
  echo "FAILED: $*"
  echo "--- its output:"; cat "$work/out"
  echo "--- its errors:"; cat "$work/err"
  exit 1
}

# As a job of its own (a process group), with the interrupt at its default
# as a terminal's shell leaves it.
set -m
"$script" "$program" >"$work/out" 2>"$work/err" &
group=$!
set +m
# The program holds its display once it has made its document.
document="$HOME/Documents/Tarvo Database.tarvo"
while [ ! -e "$document" ]; do
  kill -0 "$group" 2>/dev/null || fail "the program ended before it made its document"
  sleep 0.1
done
kill -INT -- "-$group"
wait "$group"
status=$?

[ "$status" -eq 0 ] || fail "status $status after Ctrl+C, not 0"
! grep -q "X11" "$work/err" || fail "the program lost its display before it ended"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "something was printed on an ordinary start and end"
! grep -qsaF "$TMPDIR/tarvo-screen" /proc/[0-9]*/cmdline || fail "the virtual screen still runs"
! compgen -G "$TMPDIR/tarvo-screen.*" >/dev/null || fail "the screen's files are left in $TMPDIR"
echo "Ctrl+C ended the program, then the screen, with status 0, and nothing was printed"
