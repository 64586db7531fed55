#!/usr/bin/env bash
# The browser build: installs what is missing (Debian's emscripten and headless Chromium, the
# browser tests' npm packages), builds the site into build-web/site/ and serves it.
#   scripts/web.sh [--port N] [--bind ADDRESS] [--build-only | --test | --bench]
# --bind 0.0.0.0 (or the machine's address) lets a phone on the same network play. --test builds
# the site, the engine and game tests and the native curbside too, runs those tests under node,
# the browser test in headless Chromium and a session recorded there through the native
# `curbside --replay`, and exits with the result (warnings are errors when CI=true). --bench prints
# the browser build's figures on two cores (bench/web_bench.mjs), the native level frames beside.
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
bind=127.0.0.1
mode=serve
usage() { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --bind) bind="${2:?--bind needs an address}"; shift 2 ;;
    --build-only) mode=build; shift ;;
    --test) mode=test; shift ;;
    --bench) mode=bench; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "web.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port needs a number, not '$port'" >&2; exit 2 ;; esac

scripts/install-deps.sh
# The browser tests' packages, exactly as locked (puppeteer-core downloads no browser of its own).
if [ ! -d tests/web/node_modules ] || [ tests/web/package-lock.json -nt tests/web/node_modules ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  touch tests/web/node_modules
fi

# emscripten's optimising link runs its JavaScript tools on Debian's node modules.
NODE_PATH="$(dirname "$(dpkg -L node-acorn | grep -m1 '/nodejs/acorn$')")"
export NODE_PATH
preset=web
[ "${CI:-}" = "true" ] && preset=web-ci
emcmake cmake --preset "$preset" >/dev/null
if [ "$mode" = test ]; then
  cmake --build --preset "$preset" -j"$(nproc)"
  ctest --preset "$preset" -j"$(nproc)"
  native=default
  [ "${CI:-}" = "true" ] && native=ci
  cmake --preset "$native" >/dev/null
  cmake --build --preset "$native" -j"$(nproc)" --target curbside
  status=0
  node tests/web/browser_test.mjs build-web/site || status=1
  node tests/web/replay_test.mjs build-web/site build/src/curbside || status=1
  exit "$status"
fi
if [ "$mode" = bench ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$(nproc)" --target bench_gameplay_bench
  cmake --build --preset "$preset" -j"$(nproc)" --target site bench_gameplay_wasm
  pin=()
  command -v taskset >/dev/null && [ "$(nproc)" -ge 2 ] && pin=(taskset -c 0,1)
  exec "${pin[@]}" node bench/web_bench.mjs
fi
cmake --build --preset "$preset" -j"$(nproc)" --target site
echo "Built the site in build-web/site/"
[ "$mode" = build ] && exit 0

echo "Curbside in a browser: http://$bind:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server --bind "$bind" --directory build-web/site "$port"
