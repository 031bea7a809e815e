#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the whole test suite: once in the
# release build, once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
trunc32_install_packages
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest -j"$jobs" --output-on-failure --timeout 1800)

# The candidates' faults are the program's own: the sanitizers leave SIGFPE and SIGILL to its
# handler. The million-fault test measures resident memory, which the sanitizer's quarantine of
# freed blocks swells by design, so it runs in the release build only.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUNC32_SANITIZE=ON -DTRUNC32_BUILD_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && \
  ASAN_OPTIONS=handle_sigfpe=0:handle_sigill=0:detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest -j"$jobs" --output-on-failure --timeout 1800 -E 'AMillionConsecutiveFaults')
