#!/usr/bin/env bash
# Benchmarks of the client against baselines built beside it (an empty Qt Quick window, a small Controls
# window), each figure the median of interleaved runs with its ratio from the same run. Not part of ./test.
# Options go to tests/bench/bench.py (e.g. --runs 3 --idle-seconds 10, --only start).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target vellora_mobile lms-devserver records_bench \
  bench_empty_window bench_controls_window bench_picture_window

mkdir -p build/.cache
export XDG_CACHE_HOME="$PWD/build/.cache"
export QML_DISK_CACHE_PATH="$PWD/build/.cache/qml"
exec ./scripts/session.sh python3 tests/bench/bench.py "$@"
