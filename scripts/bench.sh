#!/usr/bin/env bash
# Builds and runs the benchmarks with the comparison libraries they measure
# against.  Prints figures; asserts nothing about time.  The arguments go
# to every benchmark; TW_BENCH_POINTS=N draws a cloud of N points in place
# of ten million in the point-cloud benchmark, TW_BENCH_FACES=N
# surfaces of about N faces in place of a million in the hole fill and
# desktop benchmarks, and TW_BENCH_MAP=N maps of N x N pixels in place of
# 2048 x 2048 in the map-baking benchmark, for a quick run.  The desktop
# benchmark starts its own Xvfb and times build-bench/bin/Corvane against
# MeshLab, and the quadric benchmark runs MeshLab's meshlabserver on an Xvfb
# of its own; MeshLab is installed here and nowhere else: no test or build
# step needs it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh libmeshoptimizer-dev libxxhash-dev libnanoflann-dev libopenmesh-dev libopen3d-dev libpcl-dev libcgal-dev libeigen3-dev \
  xvfb libxext-dev meshlab
# A tree of their own, so that neither a Release build of everything nor
# the benchmarks stand in the way of the tests' and the program's build.
BUILD_DIR=build-bench BUILD_TYPE=Release scripts/build.sh benchmarks
for bench in build-bench/bench/*; do
  [ -x "$bench" ] && [ -f "$bench" ] && "$bench" "$@"
done
