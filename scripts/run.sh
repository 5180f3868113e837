#!/usr/bin/env bash
# Starts the desktop program: installs what is missing, builds when the
# program or a source is newer than the build, then runs build/bin/Corvane
# with the given arguments (files to import, --no-splash).
# Usage: scripts/run.sh [--no-splash] [file ...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  echo "Corvane needs an X display (24-bit colour), and DISPLAY is not set." >&2
  echo "Without one, run it on a virtual X server:" >&2
  echo "  xvfb-run -a -s \"-screen 0 1280x1024x24\" scripts/run.sh $*" >&2
  exit 2
fi

scripts/deps.sh
if [ ! -x build/bin/Corvane ] || [ ! -f build/build.ninja ]; then
  scripts/build.sh
else
  # Ninja knows what is out of date.
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
fi
exec build/bin/Corvane "$@"
