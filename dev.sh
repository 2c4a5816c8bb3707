#!/usr/bin/env bash
# okel's developer entry point.
#   ./dev.sh demo     build, lay out the sample bundle and inspect it
#   ./dev.sh demo --gui   the same, then the About box example on the display
#   ./dev.sh screenshot   regenerate examples/aboutbox/aboutbox.png (offscreen)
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
    local gui=0
    case "${1:-}" in
        "")    ;;
        --gui) gui=1 ;;
        *)     echo "usage: $0 demo [--gui]" >&2; exit 2 ;;
    esac
    configure_and_build "$build_dir"
    local bundle=$build_dir/demo/Sample.app
    rm -rf "$bundle"
    mkdir -p "$bundle/Contents/MacOS"
    cp -r examples/bundle/Contents/Resources "$bundle/Contents/"
    cp "$build_dir/tools/okel-inspect/okel-inspect" "$bundle/Contents/MacOS/"
    [ -x "$build_dir/examples/aboutbox/aboutbox" ] \
        && cp "$build_dir/examples/aboutbox/aboutbox" "$bundle/Contents/MacOS/"
    echo "== okel-inspect --language en --version 2.0 --track-id T1 --stid S1"
    "$bundle/Contents/MacOS/okel-inspect" --language en --version 2.0 --track-id T1 --stid S1
    echo
    echo "== okel-inspect --language jp"
    "$bundle/Contents/MacOS/okel-inspect" --language jp
    [ "$gui" -eq 1 ] || return 0
    echo
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "== no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the About box is not started"
    elif [ ! -x "$bundle/Contents/MacOS/aboutbox" ]; then
        echo "== the About box was not built (OKEL_BUILD_EXAMPLES=OFF)"
    else
        echo "== aboutbox --language en --version 2.0 --track-id T1 --stid S1 --other UpgradeURL"
        "$bundle/Contents/MacOS/aboutbox" --language en --version 2.0 --track-id T1 --stid S1 \
            --other UpgradeURL
    fi
}

# The README's picture of the About box: the test renders it offscreen from
# the sample bundle's English data and leaves it in the build folder.
screenshot() {
    configure_and_build "$build_dir"
    rm -f "$build_dir/tests/aboutbox.png"
    ctest --test-dir "$build_dir" --output-on-failure -R '^tst_aboutbox$'
    cp "$build_dir/tests/aboutbox.png" examples/aboutbox/aboutbox.png
    echo "examples/aboutbox/aboutbox.png updated"
}

run_tests() {
    configure_and_build "$build_dir"
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
}

# ./dev.sh bench [benchmark options]: the AES benchmarks on one core, twice:
# with OpenSSL's defaults (AES-NI), then with OpenSSL's software AES (AES-NI
# and its SSSE3 code masked off) for the 1 MiB texts. Each run ends with its
# table of speed ratios.
bench() {
    configure_and_build "$build_dir"
    local binary=$build_dir/bench/bench_aescodec
    echo "== OpenSSL with its default code (AES-NI)"
    taskset -c 0 "$binary" "$@"
    echo
    echo "== OpenSSL's software AES, 1 MiB texts"
    OPENSSL_ia32cap='~0x200020200000000' taskset -c 0 "$binary" --benchmark_filter='/1MiB' "$@"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
    demo)  install_missing "${packages[@]}"; demo "$@" ;;
    test)  install_missing "${packages[@]}"; run_tests "$@" ;;
    screenshot) install_missing "${packages[@]}"; screenshot ;;
    bench) install_missing "${packages[@]}"; bench "$@" ;;
    *)     echo "usage: $0 demo [--gui]|test|screenshot|bench" >&2; exit 2 ;;
esac
