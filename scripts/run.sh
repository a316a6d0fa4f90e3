#!/usr/bin/env bash
# Installs the packages, builds everything (release) and starts the main program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAM_TESTS=OFF >/dev/null
cmake --build "$build"
if [ -x "$build/bin/PellamDocument" ]; then
    exec "$build/bin/PellamDocument" "$@"
fi
echo "Built everything under $build/bin; the main program's window is not built yet."
