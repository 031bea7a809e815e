#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and starts it on the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
trunc32_install_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target trunc32bench
exec build/trunc32bench
