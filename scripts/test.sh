#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the whole test suite: once in the
# release build, once more under AddressSanitizer and UndefinedBehaviorSanitizer, and its threaded
# tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
trunc32_install_packages
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest -j"$jobs" --output-on-failure --timeout 1800)
# ctest starts each test case in a process of its own, which hides a test that leaves state
# behind (a candidate in the registry, a slot, a seam); each test program runs once more as one
# process, as ctest starts it, all its cases in turn.
QT_QPA_PLATFORM=offscreen python3 scripts/whole_programs.py build "$jobs"

# The candidates' faults are the program's own: the sanitizers leave SIGFPE and SIGILL to its
# handler (and SIGSEGV and SIGBUS, which it takes over from them, passing on what is not a loaded
# routine's). The million-fault test measures resident memory, which the sanitizer's quarantine of
# freed blocks swells by design, so it runs in the release build only.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUNC32_SANITIZE=ON -DTRUNC32_BUILD_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && \
  ASAN_OPTIONS=handle_sigfpe=0:handle_sigill=0:detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest -j"$jobs" --output-on-failure --timeout 1800 -E 'AMillionConsecutiveFaults')

# ThreadSanitizer over the tests that run threads (the worker pool behind the wide modes, the
# fault recovery on several threads, the thrower's record mode) and the tests that fault, whose
# recovery must pass through its signal handling. Qt's libraries are not instrumented, and the
# icon renderer that the build runs shows reports inside their thread pool: tests/tsan.supp drops
# those for the build; the tests run without it. The million-fault test measures memory, as above.
tsan_options="handle_sigfpe=0:handle_sigill=0"
threaded_tests='^(WideValidationTest|WideVectors|WideMaximum|WideCommands|CallFrame|ThreadRecovery|IntegerOverflowRecording)\.'
fault_tests='^(FaultRecovery|ControlWordTest|RtlTrunc|X87Arithmetic|RoutineCrash[A-Za-z]*)\.|^AllEleven/Candidate\.|^AllThree/ExtendedCandidate\.'
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUNC32_TSAN=ON -DTRUNC32_BUILD_BENCH=OFF
TSAN_OPTIONS="$tsan_options:suppressions=$PWD/tests/tsan.supp" cmake --build build-tsan -j"$jobs"
# Its shadow memory needs the program where it expects it: where the kernel's address
# randomisation is too wide for that, the tests run with randomisation off.
no_randomisation=()
if ! TSAN_OPTIONS="$tsan_options" build-tsan/tests/fpcontrol_tests --gtest_list_tests > /dev/null 2>&1; then
  no_randomisation=(setarch "$(uname -m)" -R)
fi
(cd build-tsan && \
  TSAN_OPTIONS="$tsan_options" QT_QPA_PLATFORM=offscreen \
  "${no_randomisation[@]}" ctest -j"$jobs" --output-on-failure --timeout 1800 -R "$threaded_tests|$fault_tests" -E 'AMillionConsecutiveFaults')
