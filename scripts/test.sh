#!/usr/bin/env bash
# Installs what is missing, builds the program, the kernel, the plug-ins and
# the tests (not the benchmarks) and runs every test.
# The exit status is the result.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs"
