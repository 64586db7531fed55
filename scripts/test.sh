#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native build's, then the
# browser build's engine and game tests under node and its browser test in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
preset=default
[ "${CI:-}" = "true" ] && preset=ci
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"

# The browser build: one build folder serves the site and the unit tests.
scripts/web.sh --build-only
cmake --build --preset web -j"$(nproc)"
ctest --preset web -j"$(nproc)"
node tests/web/browser_test.mjs build-web/site
