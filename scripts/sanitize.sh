#!/usr/bin/env bash
# Optional, never run by CI (time): builds the whole tree but the benchmarks
# with a sanitizer and runs every test under it.  Every source is compiled
# on its own here (no unity batches), so these builds also show a source
# that compiles only beside the others of its batch.
# Usage: scripts/sanitize.sh asan|tsan [extra ctest options ...]
#   asan: address, undefined-behaviour and leak sanitizers, in build-asan/
#   tsan: thread sanitizer, in build-tsan/
# Exits non-zero on any sanitizer report or failed test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

kind="${1:-}"
extra=()
case "$kind" in
  asan)
    build=build-asan
    flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    ;;
  tsan)
    build=build-tsan
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    extra=(-DTW_TSAN_CLOCKLOCK_SHIM=ON)
    ;;
  *)
    echo "usage: scripts/sanitize.sh asan|tsan [ctest options ...]" >&2
    exit 2
    ;;
esac
shift

scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTW_BUILD_BENCHMARKS=OFF -DTW_BUILD_FUZZERS=OFF -DTW_UNITY_BUILD=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$flags" "${extra[@]}"
cmake --build "$build" -j "$jobs"
# The CI build compiles sources in unity batches: no two sources of a
# target may define one file-scope name.
python3 scripts/unity-names.py "$build"

supp="$root/tests/sanitizer"
# A report makes the process exit with a code of its own, so ctest counts it
# as a failed test; halt_on_error keeps the first report from scrolling away.
# intercept_tls_get_addr=0, as for the thread sanitizer below: with two
# loaded modules that carry thread-local blocks and a worker thread gone,
# the leak checker reads a block's bounds as nonsense at exit and dies in
# its thread walk.  Not tracking those blocks can only add leak reports,
# never hide one.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=23:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0:exitcode=23"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=23"
# intercept_tls_get_addr=0: this ThreadSanitizer misreads the bounds of a
# module's thread-local block on a new thread now and then (with glibc
# 2.36) and dies mapping shadow for terabytes; those blocks are per thread
# and never shared, so nothing is lost by not tracking them.
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:exitcode=66:second_deadlock_stack=1:intercept_tls_get_addr=0"
# Mesa's software rasteriser (not built with the sanitizers) draws on the
# calling thread alone: its own threads synchronise in ways the thread
# sanitizer cannot see, and those still winding down at exit can crash the
# leak checker's thread walk.
export LP_NUM_THREADS=0
# A sanitized desktop test runs many times slower than the plain build, and
# the whole road from a scan to a cut model can outlast QTest's five minutes
# for one test function.  The limit is there for hangs: 25 minutes still
# ends one.
export QTEST_FUNCTION_TIMEOUT=1500000
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
