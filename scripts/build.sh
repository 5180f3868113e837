#!/usr/bin/env bash
# Configures and builds everything into build/ (the build tree is the
# install tree: build/bin holds the program, the kernel and the plug-ins).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build build -j "$jobs"
