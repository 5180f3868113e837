#!/usr/bin/env bash
# Builds and runs the benchmarks with the comparison libraries they measure
# against.  Prints figures; asserts nothing about time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh libmeshoptimizer-dev libxxhash-dev libnanoflann-dev libopenmesh-dev libopen3d-dev
BUILD_TYPE=Release scripts/build.sh
for bench in build/bench/*; do
  [ -x "$bench" ] && [ -f "$bench" ] && "$bench" "$@"
done
