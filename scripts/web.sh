#!/usr/bin/env bash
# The browser build: installs what is missing (Debian's emscripten and headless Chromium, the
# browser tests' npm packages), builds the site into build-web/site/ and serves it.
#   scripts/web.sh [--port N] [--bind ADDRESS] [--build-only]
# --bind 0.0.0.0 (or the machine's address) lets a phone on the same network play.
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
bind=127.0.0.1
build_only=0
usage() { sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --bind) bind="${2:?--bind needs an address}"; shift 2 ;;
    --build-only) build_only=1; shift ;;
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
if [ ! -f build-web/CMakeCache.txt ]; then
  emcmake cmake --preset web >/dev/null
fi
cmake --build --preset web -j"$(nproc)" --target site
echo "Built the site in build-web/site/"
[ "$build_only" = 1 ] && exit 0

echo "Curbside in a browser: http://$bind:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server --bind "$bind" --directory build-web/site "$port"
