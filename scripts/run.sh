#!/usr/bin/env bash
# Installs the packages, builds everything (release), puts the desktop entry in the user's
# application menu and starts the main program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAM_TESTS=OFF -DPELLAM_BENCH=OFF >/dev/null
cmake --build "$build"
"$root/scripts/install-desktop-entry.sh" "$build/bin/PellamDocument"
exec "$build/bin/PellamDocument" "$@"
