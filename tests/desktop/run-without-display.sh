#!/usr/bin/env bash
# scripts/run.sh with no X display: it must say that a display is needed,
# show the virtual-server line with a 24-bit screen for the same command
# (arguments quoted), and exit 2 before it installs or builds anything.
set -uo pipefail
out=$(env -u DISPLAY "$1" model.stl "my scan.stl" 2>&1)
rc=$?
echo "$out"
[ "$rc" -eq 2 ] || { echo "exit code $rc, expected 2"; exit 1; }
grep -q "needs an X display" <<<"$out" || exit 1
grep -qF "xvfb-run -a -s \"-screen 0 1280x1024x24\" $1 model.stl my\\ scan.stl" <<<"$out" || exit 1
