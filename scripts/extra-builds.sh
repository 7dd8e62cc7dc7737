#!/usr/bin/env bash
# The builds CI runs besides ./test.sh, each in its own folder and building only
# what it runs:
#   nogui  build-nogui  KELSIT_BUILD_GUI=OFF with Qt made unfindable: core, the CLI,
#                       their tests and the benchmark; every test. Proves that core
#                       and the CLI need no Qt.
#   tsan   build-tsan   ThreadSanitizer: the worker, converter, destination-lock,
#                       selection-extraction and stop-signal tests, the dialog tests and
#                       the CLI scripts.
#   asan   build-asan   AddressSanitizer and UndefinedBehaviorSanitizer, with Qt made
#                       unfindable as in nogui: every core and CLI test. CI runs this one
#                       instead of nogui, since it proves the same and more.
# Usage: scripts/extra-builds.sh [nogui] [tsan] [asan]   (none given: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

# A sanitizer report fails the test that caused it: ASan and UBSan abort (status
# 134, never a status a CLI script expects), TSan exits with 66.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:check_initialization_order=1"
export UBSAN_OPTIONS="abort_on_error=1:halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="exitcode=66:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt"

configure_and_build() { # folder, cmake options..., --, targets...
    local folder=$1 options=() targets=()
    shift
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")
    cmake -S . -B "$folder" -G Ninja -DKELSIT_BUILD_TESTS=ON "${options[@]}"
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$folder" --target "${targets[@]}"
    else
        cmake --build "$folder"
    fi
}

run_nogui() {
    configure_and_build build-nogui -DKELSIT_BUILD_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
    ctest --test-dir build-nogui --output-on-failure -j "$(nproc)"
}

run_tsan() {
    configure_and_build build-tsan -DKELSIT_SANITIZE=thread \
        -- kelsit_core_tests kelsit-cli kelsit_gui_tests
    # setarch -R: TSan's shadow memory needs a fixed layout on kernels with more
    # address-space randomisation than it expects.
    setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" \
        -R '^(ExtractionWorkerTest|ExtractionWithConverterTest|OpenFolderInFileManager|ManualResetEvent|ConvertDataFileTest|ConvertMatchesBaseline[A-Za-z]*|DestinationLock[A-Za-z]*|SelectionExtraction|StopSignals)\.|^(gui|cli)\.' \
        -E '^gui\.PackageTest$'
}

run_asan() {
    configure_and_build build-asan -DKELSIT_BUILD_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
        -DKELSIT_SANITIZE=address,undefined \
        -- kelsit_core_tests kelsit-cli
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
}

install_missing_packages
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(nogui tsan asan)
for build in "${builds[@]}"; do
    case "$build" in
    nogui | tsan | asan) "run_$build" ;;
    *) echo "usage: $0 [nogui] [tsan] [asan]" >&2; exit 2 ;;
    esac
done
