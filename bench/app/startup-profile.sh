#!/usr/bin/env bash
# The start's measures that a loaded machine does not move: for the main program and the bare
# window (with and without its line of Chinese), the shared libraries loaded up to the first
# painting and the instructions executed up to it (callgrind, all threads). Each program runs
# once first with the same folders, so that the measured start is a later one, as in the bench;
# with "fresh" each runs in new folders, as the very first start (and the first of a day) does.
#   dbus-run-session bench/app/startup-profile.sh <release build folder> [fresh]
set -uo pipefail
build="${1:?build folder}"
fresh="${2:-}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

run()
{
    local home="$1"
    shift
    mkdir -p "$home/config" "$home/data" "$home/cache" "$home/run"
    chmod 700 "$home/run"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$build/bench/app/plugins" \
        QT_QPA_GENERIC_PLUGINS=pellamfirstpaint "$@" >/dev/null 2>&1
}

n=0
for program in "PellamDocument" "bench_bare_window" "bench_bare_window text"; do
    n=$((n + 1))
    home="$scratch/home$n"
    # shellcheck disable=SC2086
    set -- $program
    binary="$build/bin/$1"
    shift
    if [ -z "$fresh" ]; then
        run "$home" "$binary" "$@"
        sleep 1
    fi
    [ -n "$fresh" ] && rm -rf "$home"
    run "$home" env LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/ld$n" "$binary" "$@"
    libraries=$(cat "$scratch"/ld$n.* | grep -c "calling init")
    [ -n "$fresh" ] && rm -rf "$home"
    run "$home" valgrind --tool=callgrind --callgrind-out-file="$scratch/cg$n" "$binary" "$@"
    instructions=$(awk '/^summary:/ { print $2 }' "$scratch/cg$n")
    printf '%-24s %3d libraries  %6.1fM instructions\n' "$program" "$libraries" "$(echo "$instructions / 1000000" | bc -l)"
    sleep 1
done
