#!/usr/bin/env bash
# What scripts/deps says to a user who is not root, with packages missing:
# it names them and asks sudo, and says "installing" only once sudo has
# agreed; a user whom sudo refuses, or who has no sudo, is told the command
# for root and to run the same command again after. The system is stood in
# for by small programs first on PATH (id, dpkg-query, sudo, apt-get), so
# nothing is installed and no password is asked.
#   DepsTest.sh path/to/scripts/deps
set -uo pipefail
deps=$1
work="$(mktemp -d "${TMPDIR:-/tmp}/deps-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/nosudo"
# An ordinary user; no package installed.
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 || exec /usr/bin/id "$@"\n' >"$work/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
# apt-get: a simulation names each package; every call is logged.
cat >"$work/bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$work/calls"
case " \$* " in *" -s "*)
  for p in "\$@"; do case "\$p" in -*|install) ;; *) echo "Inst \$p (1.0 Debian:12/stable [amd64])";; esac; done
  # With MORE=1, as on a fresh machine: two packages they depend on, and two
  # installed ones upgraded for them.
  if [ "\${MORE:-0}" = 1 ]; then
    echo "Inst libdep1 (1.0 Debian:12/stable [amd64])"; echo "Inst libdep2 (1.0 Debian:12/stable [amd64])"
    echo "Inst libold1 [0.9] (1.0 Debian:12/stable [amd64])"; echo "Inst libold2 [0.9] (1.0 Debian:12/stable [amd64])"
  fi;;
esac
exit 0
EOF
# sudo: -v agrees or refuses as SUDO_AGREES says; a command runs as it is.
cat >"$work/bin/sudo" <<EOF
#!/bin/sh
echo "sudo \$*" >>"$work/calls"
if [ "\$1" = -v ]; then [ "\${SUDO_AGREES:-0}" = 1 ] && exit 0; echo "Sorry, user may not run sudo." >&2; exit 1; fi
exec "\$@"
EOF
chmod +x "$work"/bin/*
# The same without sudo: the other stand-ins and the few tools the script
# needs up to that point, alone on PATH, so that a sudo of the machine is
# never found.
for p in id dpkg-query apt-get; do ln -s "$work/bin/$p" "$work/nosudo/$p"; done
for p in dirname grep; do ln -s "$(command -v "$p")" "$work/nosudo/$p"; done

status=0
fail() {
  echo "FAILED ($1): $2"
  echo "--- its output:"; cat "$work/out"
  echo "--- its errors:"; cat "$work/err"
  status=1
}
# run CASE PATH SUDO_AGREES: runs deps, its output and errors in $work/out
# and $work/err, the stand-ins' calls in $work/calls.
run() {
  : >"$work/calls"
  SUDO_AGREES=$3 TARVO_BUILD="$work/build" PATH="$2" "$BASH" "$deps" >"$work/out" 2>"$work/err"
}

# sudo refuses: nothing said to be installing, the command for root and
# "run again" said, nothing run through sudo but the question.
run refused "$work/bin:/usr/bin:/bin" 0
code=$?
[ $code -eq 1 ] || fail refused "exit code $code, not 1"
grep -qi installing "$work/out" "$work/err" && fail refused "says installing though sudo refused"
head -n 1 "$work/out" | grep -q '^scripts/deps: Tarvo needs these Debian packages: .*; asking sudo to install them$' ||
  fail refused "the first line does not name the packages and ask sudo"
grep -q 'as root, run: apt-get update && apt-get install --no-install-recommends ' "$work/err" ||
  fail refused "the command for root is not named"
grep -q 'then run this command again' "$work/err" || fail refused "not told to run the command again"
[ "$(cat "$work/calls")" = "sudo -v" ] || fail refused "ran more than sudo's question: $(cat "$work/calls")"

# No sudo at all: the same advice.
run nosudo "$work/nosudo" 0
code=$?
[ $code -eq 1 ] || fail nosudo "exit code $code, not 1"
grep -qi installing "$work/out" "$work/err" && fail nosudo "says installing without sudo"
grep -q 'there is no sudo here' "$work/err" || fail nosudo "does not say that there is no sudo"
grep -q 'then run this command again' "$work/err" || fail nosudo "not told to run the command again"

# sudo agrees: asked first, then "installing", then the installation
# through sudo.
run agreed "$work/bin:/usr/bin:/bin" 1
code=$?
[ $code -eq 0 ] || fail agreed "exit code $code, not 0"
head -n 1 "$work/out" | grep -qi installing && fail agreed "says installing before sudo agreed"
grep -q '^scripts/deps: installing .* Debian packages; ' "$work/out" || fail agreed "does not say installing"
[ "$(head -n 1 "$work/calls")" = "sudo -v" ] || fail agreed "sudo was not asked first"
grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get -y --no-install-recommends install ' "$work/calls" ||
  fail agreed "did not install through sudo"

# What apt will do, told as it is: the packages it installs (those Tarvo
# names and what they depend on) apart from the installed ones it upgrades.
MORE=1 run counted "$work/bin:/usr/bin:/bin" 1
needed=$(sed -n 's/^scripts\/deps: Tarvo needs these Debian packages: \(.*\); asking sudo.*/\1/p' "$work/out" | wc -w)
grep -qx "scripts/deps: installing $((needed + 2)) Debian packages (the $needed Tarvo needs and what they depend on) and upgrading 2 installed packages to the versions they need; apt-get's output is in .*" "$work/out" ||
  fail counted "does not tell the packages installed apart from those upgraded"

[ $status -eq 0 ] && echo "DepsTest: passed"
exit $status
