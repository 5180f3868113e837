#!/usr/bin/env bash
# Optional, never run by CI: builds the libFuzzer targets with clang into
# build-fuzz/ and fuzzes the model-file reader.
# Usage: scripts/fuzz.sh [seconds (default 600)] [extra libFuzzer options ...]
# Crashing inputs land in build-fuzz/fuzz/artifacts/; copy each one, once the
# reader is fixed, into tests/fuzz/regressions/ where the tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
shift || true

scripts/deps.sh clang-14 libclang-rt-14-dev

clang_c=$(command -v clang-14 || command -v clang)
clang_cxx=$(command -v clang++-14 || command -v clang++)
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC="$clang_c" CXX="$clang_cxx" cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTW_BUILD_FUZZERS=ON -DTW_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize"
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" --target twModelFileFuzz

# The checked-in seeds stay as they are; what the fuzzer adds goes to a
# working corpus in the build tree.
work=build-fuzz/fuzz/corpus
artifacts=build-fuzz/fuzz/artifacts/
mkdir -p "$work" "$artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
build-fuzz/fuzz/twModelFileFuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts" "$@" "$work" tests/fuzz/corpus tests/fuzz/regressions
