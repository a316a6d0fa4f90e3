#!/usr/bin/env bash
# Probe of the main program under a burst of AddFile calls: starts the built program on a bus of
# its own with fresh data folders, adds one file (its information dialog stays open), then N more
# in a row, and prints the memory growth, the time Show takes right after and the time SIGTERM
# takes to end the program.
#   bench/app/automation-burst-probe.sh <build folder> [N=300]
set -uo pipefail
build="${1:?build folder}"
count="${2:-300}"
program="$build/bin/PellamDocument"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }

scratch="$(mktemp -d)"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$scratch/files"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --nofork --nopidfile --print-address=1 >"$scratch/address" 2>/dev/null &
daemon=$!
for _ in $(seq 50); do [ -s "$scratch/address" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$scratch/address")"

"$program" >"$scratch/program.log" 2>&1 &
pid=$!
# The assistant the program started serves this bus alone; it ends with the probe.
ownerPid()
{
    dbus-send --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetConnectionUnixProcessID \
        "string:$1" 2>/dev/null | awk '/uint32/ { print $2 }'
}
cleanup()
{
    assistant="$(ownerPid Tarnwick.Assistant)"
    kill -KILL "$pid" 2>/dev/null
    [ -n "$assistant" ] && kill -KILL "$assistant" 2>/dev/null
    kill "$daemon" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

call()
{
    dbus-send --print-reply --reply-timeout="${2:-10000}" --dest=Tarnwick.Application /Tarnwick/Application \
        "Tarnwick.Application.$1" ${3:+"string:$3"}
}
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$pid/status"; }

# The start library opens a moment after the start; its first file opens the information dialog.
first="$scratch/files/first.txt"
echo first >"$first"
opened=no
for _ in $(seq 120); do
    call AddFile 5000 "$first" 2>/dev/null | grep -q "int32 1" && { opened=yes; break; }
    sleep 0.5
done
[ "$opened" = yes ] || { echo "the start library never took a file" >&2; exit 1; }
for i in $(seq "$count"); do echo "file $i" >"$scratch/files/f$i.txt"; done
sleep 1
before=$(rss)
start=$(date +%s.%N)
failed=0
added=0
for i in $(seq "$count"); do
    if reply="$(call AddFile 10000 "$scratch/files/f$i.txt" 2>/dev/null)"; then
        case "$reply" in *"int32 1"*) added=$((added + 1)) ;; esac
    else
        failed=$((failed + 1))
    fi
done
burst=$(echo "$(date +%s.%N) - $start" | bc)
after=$(rss)
start=$(date +%s.%N)
if call Show 30000 >/dev/null 2>&1; then show=$(echo "$(date +%s.%N) - $start" | bc); else show="no answer"; fi
kill -TERM "$pid"
start=$(date +%s.%N)
ended="still running after 30 s"
for _ in $(seq 300); do
    if ! kill -0 "$pid" 2>/dev/null; then ended="$(echo "$(date +%s.%N) - $start" | bc) s"; break; fi
    sleep 0.1
done
echo "calls: $count in ${burst} s, $added added, $failed unanswered"
echo "memory: ${before} kB before, ${after} kB after, growth $(((after - before) / 1024)) MB"
echo "Show right after: ${show} s"
echo "SIGTERM to end: ${ended}"
