#!/usr/bin/env bash
# Starts the desktop program: installs what is missing, builds the program
# and its plug-ins where a source is newer than the build (neither the tests
# nor the benchmarks), then runs build/bin/Corvane
# with the given arguments (files to import, --no-splash).  Files are
# named as from the folder the script is started in.
# Usage: scripts/run.sh [--no-splash] [file ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${DISPLAY:-}" ]; then
  echo "Corvane needs an X display (24-bit colour), and DISPLAY is not set." >&2
  echo "Without one, run it on a virtual X server:" >&2
  # The command line as the shell reads it back.
  echo "  xvfb-run -a -s \"-screen 0 1280x1024x24\"$(printf ' %q' "$0" "$@")" >&2
  exit 2
fi

(
  cd "$root"
  scripts/deps.sh
  # The program and what it loads, no test and no benchmark; Ninja knows
  # what is out of date.
  scripts/build.sh Corvane
)
exec "$root/build/bin/Corvane" "$@"
