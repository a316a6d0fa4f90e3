#!/usr/bin/env bash
# Installs the packages, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them all headless, on a private D-Bus session bus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# PELLAM_TEST_TSAN=1: ThreadSanitizer instead of the other two, in a build folder of its own (the
# two cannot share a process); pass -R to run only the threaded tests, e.g. -R WorkspaceScan.
if [ "${PELLAM_TEST_TSAN:-0}" = 1 ]; then
    build="${PELLAM_TEST_BUILD:-$root/build-tsan}"
    sanitizers=(-DPELLAM_SANITIZE=OFF -DPELLAM_TSAN=ON)
else
    build="${PELLAM_TEST_BUILD:-$root/build-test}"
    sanitizers=(-DPELLAM_SANITIZE=ON -DPELLAM_TSAN=OFF)
fi
# A new compiler warning fails the test build (and so CI, which runs this script).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLAM_TESTS=ON -DPELLAM_WERROR=ON "${sanitizers[@]}" >/dev/null
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan-qt.supp"
# Every test gets its own data and config folders, so nothing touches the user's libraries.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
jobs="$(nproc)"
dbus-run-session -- ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
