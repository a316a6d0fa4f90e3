#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# A no-op when all of them are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config lld
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6svg6 qt6-svg-dev libfontconfig-dev qt6-translations-l10n
    libsqlite3-dev zlib1g-dev libzip-dev
    libmupdf-dev libharfbuzz-dev libfreetype-dev libjpeg-dev libopenjp2-7-dev
    libjbig2dec0-dev libgumbo-dev libmujs-dev
    libqpdf-dev libgsf-1-dev mupdf-tools
    libgtest-dev libgmock-dev libbenchmark-dev
    dbus dbus-x11 xdg-utils desktop-file-utils
    fonts-noto-cjk
    libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
    zip unzip poppler-utils python3 qpdf sqlite3
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
