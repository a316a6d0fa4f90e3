#!/usr/bin/env bash
# Installs the desktop entry and the icon of the main program for the current user, so that it
# shows in the desktop's application menu. Usage: scripts/install-desktop-entry.sh [PROGRAM]
# (default: build/bin/PellamDocument). Run with --remove to take them away again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
entry="$data/applications/pellam-document.desktop"
icon="$data/icons/hicolor/scalable/apps/pellam-document.svg"

if [ "${1:-}" = "--remove" ]; then
    rm -f "$entry" "$icon"
    exit 0
fi

program="$(realpath "${1:-$root/build/bin/PellamDocument}")"
if [ ! -x "$program" ]; then
    echo "No program at $program; build it first." >&2
    exit 1
fi

mkdir -p "$(dirname "$entry")" "$(dirname "$icon")"
install -m 644 "$root/Main/res/icons/pellam-document.svg" "$icon"
# The Exec key quotes the path as the desktop entry format asks: ", ` and $ take a backslash,
# and every backslash is written twice over.
quoted="$(printf '%s' "$program" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g')"
while IFS= read -r line; do
    case "$line" in
        Exec=*) printf 'Exec="%s"\n' "$quoted" ;;
        *) printf '%s\n' "$line" ;;
    esac
done < "$root/Main/res/pellam-document.desktop" > "$entry.tmp"
mv "$entry.tmp" "$entry"
chmod 644 "$entry"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry"
fi
if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$data/applications" || true
fi
echo "Installed $entry"
