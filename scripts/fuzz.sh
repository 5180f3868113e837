#!/usr/bin/env bash
# Optional, never run by CI: builds the libFuzzer targets with clang into
# build-fuzz/ (or $TW_FUZZ_BUILD) and fuzzes one reader.
# Usage: scripts/fuzz.sh [model|stl|pointcloud|vrd|analytic|image|cp (default model)] [seconds (default 600)]
#                        [extra libFuzzer options ...]
# Crashing inputs land in build-fuzz/fuzz/artifacts-<reader>/; copy each one, once the
# reader is fixed, into the reader's regressions folder (tests/fuzz/regressions
# for the model file, tests/fuzz/<reader>/regressions for the others) where
# the tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${TW_FUZZ_BUILD:-build-fuzz}"
reader=model
case "${1:-}" in
  model|stl|pointcloud|vrd|analytic|image|cp) reader="$1"; shift ;;
esac
seconds="${1:-600}"
shift || true
case "$reader" in
  model) target=twModelFileFuzz; seeds=(tests/fuzz/corpus tests/fuzz/regressions) ;;
  stl) target=twStlFuzz; seeds=(tests/fuzz/stl/corpus tests/fuzz/stl/regressions) ;;
  pointcloud) target=twPointCloudFuzz; seeds=(tests/fuzz/pointcloud/corpus tests/fuzz/pointcloud/regressions) ;;
  vrd) target=twVrdFuzz; seeds=(tests/fuzz/vrd/corpus tests/fuzz/vrd/regressions) ;;
  analytic) target=twAnalyticFuzz; seeds=(tests/fuzz/analytic/corpus tests/fuzz/analytic/regressions) ;;
  image) target=twImageFuzz; seeds=(tests/fuzz/image/corpus tests/fuzz/image/regressions) ;;
  cp) target=twCpFuzz; seeds=(tests/fuzz/cp/corpus tests/fuzz/cp/regressions) ;;
esac

# The seeds are part of the tree: a folder missing from a checkout is a
# mistake to report, not a corpus to start empty.
for folder in "${seeds[@]}"; do
  if [ ! -d "$folder" ]; then
    echo "fuzz.sh: the seed folder $folder is missing" >&2
    exit 2
  fi
done

scripts/deps.sh clang-14 libclang-rt-14-dev

clang_c=$(command -v clang-14 || command -v clang)
clang_cxx=$(command -v clang++-14 || command -v clang++)
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC="$clang_c" CXX="$clang_cxx" cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTW_BUILD_FUZZERS=ON -DTW_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize"
cmake --build $build -j "$(nproc 2>/dev/null || echo 2)" --target "$target"

# The checked-in seeds stay as they are; what the fuzzer adds goes to a
# working corpus in the build tree.
work=$build/fuzz/corpus-$reader
artifacts=$build/fuzz/artifacts-$reader/
mkdir -p "$work" "$artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
$build/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts" "$@" "$work" "${seeds[@]}"
