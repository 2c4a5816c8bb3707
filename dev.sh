#!/usr/bin/env bash
# okel's developer entry point.
#   ./dev.sh demo     build, lay out the sample bundle and inspect it
#   ./dev.sh test     build and run the whole test suite
#   ./dev.sh bench    build and run the benchmarks, pinned to one core
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

build_dir=build
packages=(cmake ninja-build g++ qt6-base-dev libgl-dev libssl-dev libbenchmark-dev
          binutils-mingw-w64-x86-64)

install_missing() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

configure_and_build() {
    local dir=$1; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -G Ninja "$@"
    fi
    cmake --build "$dir" --parallel
}

demo() {
    configure_and_build "$build_dir"
    local bundle=$build_dir/demo/Sample.app
    rm -rf "$bundle"
    mkdir -p "$bundle/Contents/MacOS"
    cp -r examples/bundle/Contents/Resources "$bundle/Contents/"
    cp "$build_dir/tools/okel-inspect/okel-inspect" "$bundle/Contents/MacOS/"
    echo "== okel-inspect --language en --version 2.0 --track-id T1 --stid S1"
    "$bundle/Contents/MacOS/okel-inspect" --language en --version 2.0 --track-id T1 --stid S1
    echo
    echo "== okel-inspect --language jp"
    "$bundle/Contents/MacOS/okel-inspect" --language jp
}

run_tests() {
    configure_and_build "$build_dir"
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
    demo)  install_missing "${packages[@]}"; demo "$@" ;;
    test)  install_missing "${packages[@]}"; run_tests "$@" ;;
    *)     echo "usage: $0 demo|test" >&2; exit 2 ;;
esac
