#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them: bash scripts/bench.sh [filter...]
# When ../shared/raylib-6.0 holds raylib 6.0's release, the game, bench_frame and bench_game are
# built against it too and run beside ours (bench/run.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
release=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOL_BENCH=ON -DQUOL_TESTS=OFF)
if [ ! -f build/bench/build.ninja ]; then
  cmake -S . -B build/bench "${release[@]}" >/dev/null
fi
cmake --build build/bench -j "$(nproc)"
raylib=()
raylib_release=../shared/raylib-6.0
if [ -d "$raylib_release" ]; then
  if [ ! -f build/bench-raylib/build.ninja ]; then
    cmake -S . -B build/bench-raylib "${release[@]}" -DQUOL_SYSTEM_RAYLIB=ON \
      -DQUOL_RAYLIB_DIR="$(realpath "$raylib_release")/linux_amd64" >/dev/null
  fi
  cmake --build build/bench-raylib -j "$(nproc)" --target quol bench_frame bench_game
  raylib=(--raylib build/bench-raylib)
fi
python3 bench/run.py build/bench "${raylib[@]}" "$@"
