#!/usr/bin/env bash
# Installs the Debian packages Sprout builds and tests with; only the missing ones.
set -euo pipefail

packages=(
    build-essential cmake pkg-config clang clang-format libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libpixman-1-dev
    libsndfile1-dev libsamplerate0-dev libaubio-dev
    nlohmann-json3-dev libcli11-dev fonts-dejavu-core fonts-comfortaa
    mono-mcs mono-runtime
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    fi
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
    echo "install-deps: apt-get install failed; retrying after apt-get update" >&2
    $sudo apt-get update || { echo "install-deps: apt-get update failed (no network or no package source?)" >&2; exit 1; }
    $sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
        { echo "install-deps: could not install: ${missing[*]}" >&2; exit 1; }
fi
echo "install-deps: done"
