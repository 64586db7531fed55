#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native build and its tests
# (warnings are errors when CI=true), the browser build's engine and game tests under node and its
# browser tests in headless Chromium, one replaying its recording natively (scripts/web.sh --test),
# then a 15 s run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
preset=default
[ "${CI:-}" = "true" ] && preset=ci
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"
scripts/web.sh --test
# Every fuzz target for a short run from its seeds, so a loader fault that comes back fails here
# (a clang build of its own, build-fuzz/).
scripts/fuzz.sh all 15
