#!/usr/bin/env bash
# Builds the test programs with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan (a build directory of its own) and runs the whole test suite there. Any
# report of either sanitizer fails the test that caused it.
#   bash scripts/test-sanitizers.sh [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ccache-env.sh
# ccache keys its objects by these flags too: they never stand in for the normal build's.
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# The test programs and what their tests start: the program, the simulated load, the job
# runner (tests/runner starts taurex-run) and the manual the Help tests open.
targets=(taurex taurex-loadsim taurex-run taurex_manual)
for dir in tests/*/; do
  name=$(basename "$dir")
  [ "$name" = support ] && continue
  ls "$dir"*.cpp >/dev/null 2>&1 && targets+=("${name}_tests")
done
args=()
for t in "${targets[@]}"; do args+=(--target "$t"); done
cmake --build build-asan -j2 "${args[@]}"
# Qt and fontconfig keep caches for the life of the process: leaks at exit are not ours.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan -j2 --timeout 900 --output-on-failure "$@"
