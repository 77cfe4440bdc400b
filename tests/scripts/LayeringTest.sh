#!/usr/bin/env bash
# The program's folders include one another in one direction only, and only
# platform/ sees Qt and sqlite3.
#   LayeringTest.sh SOURCE_DIR
# Each folder below may include itself and the folders before it in LAYERS,
# never one after it: that is the order the libraries link in (the root
# CMakeLists.txt), written down once, here. Only the program's folders are
# read; tests and benchmarks include what they need. Prints every include
# that breaks a rule, with its file and line, and fails if there is one.
# platform/testing/ (the seams that answer dialogs in the user's place) is
# for tests and the test build alone: outside that folder the program
# includes it only under the test build's guard (#ifdef TARVO_LAUNCH_SEAM),
# which the shipped program is compiled without.
set -euo pipefail
src="${1:?usage: LayeringTest.sh SOURCE_DIR}"
cd "$src"

# Lowest first. korvel/ (core/ and views/) is one layer: one library.
LAYERS=(platform zn korvel layout docstore output editors app)

status=0
for layer in "${LAYERS[@]}"; do
  # A folder that is missing or empty would pass by matching nothing.
  if [ -z "$(find "$layer" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | head -n 1)" ]; then
    echo "$layer/: no sources found under $src" >&2
    status=1
  fi
done

# Every include line of the program's folders, and every conditional around
# them, as file:line:text, read in one pass.
find "${LAYERS[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort |
  xargs grep -n -H -E '^[[:space:]]*#[[:space:]]*(include[[:space:]]*[<"]|if|elif|else|endif)' |
  awk -v layers="${LAYERS[*]}" '
    BEGIN {
      n = split(layers, order, " ")
      for (i = 1; i <= n; i++) rank[order[i]] = i
      bad = 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      text = substr(rest, length(line) + 2)
      if (file != current) { current = file; depth = 0; guarded = 0 }
      # The conditionals: which of the open ones is the guard of the test build.
      if (text ~ /^[[:space:]]*#[[:space:]]*if/) {
        depth++
        seam[depth] = (text ~ /^[[:space:]]*#[[:space:]]*ifdef[[:space:]]+TARVO_LAUNCH_SEAM[[:space:]]*$/)
        if (seam[depth]) guarded++
        next
      }
      if (text ~ /^[[:space:]]*#[[:space:]]*(else|elif)/) {
        if (depth > 0 && seam[depth]) { seam[depth] = 0; guarded-- }
        next
      }
      if (text ~ /^[[:space:]]*#[[:space:]]*endif/) {
        if (depth > 0) { if (seam[depth]) guarded--; depth-- }
        next
      }
      header = text
      sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/, "", header)
      sub(/[>"].*/, "", header)
      layer = file; sub(/\/.*/, "", layer)
      # Qt (<QString>, <QtCore/...>, <qpa/...>, the old <qstring.h>) and
      # sqlite3 belong to platform/ alone.
      if (layer != "platform" && header ~ /^(Q|qt|qpa\/|q[a-z0-9_]*\.h$|sqlite3\.h$)/) {
        printf "%s:%s: %s/ includes %s: only platform/ includes Qt or sqlite3\n", file, line, layer, header > "/dev/stderr"
        bad = 1
        next
      }
      # The folder an include names: its first component, after any leading
      # ./ or ../ (an include through .. still names the folder it reaches).
      path = header
      while (path ~ /^\.\.?\//) sub(/^\.\.?\//, "", path)
      # The test seams: from platform/testing/ itself, or under the guard.
      if ((path ~ /^(platform\/)?testing\//) && file !~ /^platform\/testing\// && guarded == 0) {
        printf "%s:%s: %s/ includes \"%s\": platform/testing/ is for tests and the test build (#ifdef TARVO_LAUNCH_SEAM) only\n", file, line, layer, header > "/dev/stderr"
        bad = 1
        next
      }
      if (path !~ /\//) next
      folder = path; sub(/\/.*/, "", folder)
      if ((folder in rank) && rank[folder] > rank[layer]) {
        printf "%s:%s: %s/ includes \"%s\" from %s/, which lies above it (order, lowest first: %s)\n", file, line, layer, header, folder, layers > "/dev/stderr"
        bad = 1
      }
    }
    END { exit bad }
  ' || status=1
exit "$status"
