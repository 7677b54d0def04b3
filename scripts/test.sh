#!/usr/bin/env bash
# Builds everything and runs every CTest suite (unit, service, screens, journeys, fuzz) inside a private
# desktop session. Exits non-zero on any failure. Extra arguments go to ctest (e.g. -L unit, -R Journey).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

mkdir -p build/.cache build/test-artifacts
export XDG_CACHE_HOME="$PWD/build/.cache"
export QML_DISK_CACHE_PATH="$PWD/build/.cache/qml"
export VELLORA_TEST_ARTIFACTS="$PWD/build/test-artifacts"
exec ./scripts/session.sh ctest --preset default -j "$(nproc)" "$@"
