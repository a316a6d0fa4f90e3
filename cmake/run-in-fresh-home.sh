#!/bin/sh
# Runs a test program in HOME and XDG folders of its own, made empty for it and removed after it,
# so that nothing the machine or another test keeps there (the program's activation file, its
# settings, its libraries) reaches the test.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/pellam-test.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/state" "$scratch/run"
chmod 700 "$scratch/run"
HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/run" "$@"
