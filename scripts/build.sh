#!/usr/bin/env bash
# Configures build/ and builds the given targets, by default everything but
# the benchmarks: the program, the kernel, the plug-ins and the tests.  The
# build tree is the install tree: build/bin holds the program, the kernel
# and the plug-ins.
# Usage: scripts/build.sh [target ...]
#   BUILD_DIR (default build) and BUILD_TYPE (default RelWithDebInfo) choose
#   another tree or build type.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build}"
jobs=$(nproc 2>/dev/null || echo 2)
type="${BUILD_TYPE:-RelWithDebInfo}"
# Configured once; afterwards Ninja re-runs CMake itself when a CMakeLists
# changes, so a start of the program does not pay for a configure step.
if [ ! -f "$build/build.ninja" ] ||
   ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type"
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}"
