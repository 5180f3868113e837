#!/usr/bin/env bash
# Runs one desktop test under its own virtual X server (24-bit screen) with
# private runtime and settings folders, so that no test reads another's
# saved layout or the user's own.
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export QT_QPA_PLATFORM=xcb
export CORVANE_TEST_SCRATCH="$scratch"
# Under the address sanitizer: libxkbcommon-x11, which Qt's xcb platform
# starts with, reads strings in a way strict_string_checks reports though
# nothing is out of bounds (the later option wins).
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
# Under the thread sanitizer: Qt runs threads of its own (D-Bus, the xcb
# event queue, its thread pool, QtTest's watchdog) and hands memory between
# them under its own futex locks, which the tool cannot see.  Accesses that
# uninstrumented libraries make through the interceptors are therefore not
# checked; the program's own code is, and locks are tracked as before.
if [ -n "${TSAN_OPTIONS:-}" ]; then
  sanitizer="$(cd "$(dirname "$0")/../sanitizer" && pwd)"
  cat "$sanitizer/tsan.supp" "$sanitizer/tsan-qt.supp" > "$scratch/tsan.supp"
  export TSAN_OPTIONS="$TSAN_OPTIONS:suppressions=$scratch/tsan.supp:ignore_noninstrumented_modules=1"
fi
# Not exec: the scratch folder's trap must outlive the test.
xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
