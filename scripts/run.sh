#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything that cmake --install installs (the two
# programs, their man pages and the icons) and starts the window on the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
trunc32_install_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
exec build/trunc32bench
