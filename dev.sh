#!/usr/bin/env bash
# okel's developer entry point.
#   ./dev.sh demo     build, lay out the sample bundle and inspect it
#   ./dev.sh demo --gui   the same, then the About box example on the display
#   ./dev.sh screenshot   regenerate examples/aboutbox/aboutbox.png (offscreen)
#   ./dev.sh test     build and run the whole test suite
#   ./dev.sh test --asan   the same under AddressSanitizer and UBSan, built with clang-14 (build-asan/)
#   ./dev.sh test --tsan   the concurrency tests under ThreadSanitizer (build-tsan/)
#   ./dev.sh test --clang  the whole suite built with clang-14, Release (build-clang/)
#   ./dev.sh test --win-dealer   the suite with the Windows dealer in the plug-in (build-win-dealer/)
#   ./dev.sh test --windows   cross-built for Windows with MinGW-w64, run under Wine (build-windows/)
#   ./dev.sh windows-qt   build Qt for MinGW-w64 into its cache where it is missing (test --windows does so too)
#   ./dev.sh fuzz [SECONDS]  every fuzz target for SECONDS each, default 60 (build-fuzz/)
#   ./dev.sh bench    build and run the benchmarks, pinned to one core (OKEL_BENCH_CORE,
#                     default 0), also in the -O2 and clang builds (build-o2/, build-clang/)
#   ./dev.sh bench --check   the paired-round ratios against bench/limits.txt (build/)
#   ./dev.sh docs     the API reference with Doxygen, warnings as errors (build-docs/docs/html/)
#   ./dev.sh abi      the installed library's binary interface against abi/<platform>/ (build-abi/)
#   ./dev.sh abi --update   rewrite that baseline from this build
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

build_dir=build
# Builds beside the default one (GCC, Release): the codec's speed is measured
# in all three, and the suite also runs in the clang one.
o2_dir=build-o2
o2_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
clang_dir=build-clang
clang_options=(-DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Release)
# What each command needs, and no more. Qt's Linguist tools compile the
# About box's translations.
packages=(cmake ninja-build g++ qt6-base-dev libgl-dev ccache qt6-tools-dev qt6-l10n-tools)
# OpenSSL is the AES tests' oracle, windres compiles the version resource,
# pkg-config reads the installed okel.pc, and a bundle author's project is
# also built with make; Qt's own translations name the About box's Close button.
test_packages=("${packages[@]}" libssl-dev binutils-mingw-w64-x86-64 pkg-config make qt6-translations-l10n)
bench_packages=("${packages[@]}" libssl-dev libbenchmark-dev clang-14)
fuzz_packages=("${packages[@]}" libssl-dev clang-14 libclang-rt-14-dev)
# The Windows leg: the cross compiler, Wine and its fonts (the About box is
# drawn), what fetches Qt's source, and the Linguist tools that the MinGW-w64
# Qt lacks.
windows_packages=(cmake ninja-build qt6-base-dev g++-mingw-w64-x86-64-posix
                  binutils-mingw-w64-x86-64 wine64 fonts-wine xz-utils perl debian-archive-keyring ccache
                  qt6-tools-dev qt6-l10n-tools)

# Compiled objects are kept with ccache beside the Qt cache, so that a later
# run, in this clone or another, compiles only what changed. CMake reads the
# launcher from the environment, so the projects that the tests configure
# use it too. Paths inside the checkout reach the compiler relative to it,
# and the build folder is left out of the key, so another clone's objects
# serve: their debug information then names that clone's build folder.
# A whole run of .ci/run leaves about 100 MB of objects: 1 GB holds ten.
use_ccache() {
    command -v ccache >/dev/null || return 0
    local root=${OKEL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/okel}
    export CCACHE_DIR=${CCACHE_DIR:-$root/ccache}
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-1G}
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
}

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

# Configures every time, so that a changed option is never silently kept
# from an earlier run; CMake does little when nothing changed. Every build
# here treats warnings as errors.
configure_and_build() {
    local dir=$1; shift
    configure "$dir" "$@"
    cmake --build "$dir" --parallel
}

configure() {
    local dir=$1; shift
    use_ccache
    # Given as well, for a build folder configured before ccache was there.
    local launcher=()
    [ -n "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
        -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$dir" -G Ninja -DOKEL_DEVELOPER_MODE=ON "${launcher[@]}" "$@" >/dev/null
}

demo() {
    local gui=0
    case "${1:-}" in
        "")    ;;
        --gui) gui=1 ;;
        *)     echo "usage: $0 demo [--gui]" >&2; exit 2 ;;
    esac
    # Only what the runs below use: the tool (with the library it loads) and,
    # for --gui, the About box.
    local targets=(okel-inspect)
    [ "$gui" -eq 1 ] && targets+=(aboutbox)
    configure "$build_dir"
    cmake --build "$build_dir" --parallel --target "${targets[@]}"
    local bundle=$build_dir/demo/Sample.app tool=$build_dir/bin/okel-inspect
    # The About box is built into a sample bundle of its own, laid out as installed.
    local aboutbox=$build_dir/share/okel/examples/aboutbox/Sample.app/Contents/MacOS/aboutbox
    rm -rf "$bundle"
    mkdir -p "$bundle/Contents"
    cp -r examples/bundle/Contents/Resources "$bundle/Contents/"
    # Both runs are the same host but for its language. UpgradeURL is a page
    # of the sample bundle's own, for LinkOther.
    local options=(--app-version 2.0 --track-id T1 --stid S1 --other UpgradeURL)
    echo "== okel-inspect --bundle $bundle --language en ${options[*]}"
    "$tool" --bundle "$bundle" --language en "${options[@]}"
    echo "(T1 is in every link twice: the library sends the track id under both names, rnclid and cross_end_id.)"
    echo
    echo "== okel-inspect --bundle $bundle --language jp ${options[*]}"
    "$tool" --bundle "$bundle" --language jp "${options[@]}"
    [ "$gui" -eq 1 ] || return 0
    echo
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "== no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the About box is not started"
    elif [ ! -x "$aboutbox" ]; then
        echo "== the About box was not built (OKEL_BUILD_EXAMPLES=OFF)"
    else
        echo "== aboutbox --language en --version 2.0 --track-id T1 --stid S1 --developer --other UpgradeURL"
        "$aboutbox" --language en --version 2.0 --track-id T1 --stid S1 --developer \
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

# Sanitizer runs; suppressions, each with its reason, live in tests/sanitizers/.
sanitizer_env() {
    local supp=$PWD/tests/sanitizers
    export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
    export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp
}

run_tests() {
    if [ "${1:-}" = --clang ]; then
        configure_and_build "$clang_dir" "${clang_options[@]}"
        ctest --test-dir "$clang_dir" --output-on-failure --parallel "$(nproc)"
        return
    fi
    # ASan and UBSan with clang: its UBSan reports what GCC's lets pass (a
    # value outside an enumeration's range), and the build holds the suite to
    # clang's warnings as well, so CI needs no clang build of its own.
    local dir=$build_dir options=() selection=()
    case "${1:-}" in
        "")     ;;
        --asan) dir=build-asan; options=(-DOKEL_SANITIZE=address -DCMAKE_CXX_COMPILER=clang++-14) ;;
        --tsan) dir=build-tsan; options=(-DOKEL_SANITIZE=thread); selection=(-L concurrency) ;;
        --win-dealer) dir=build-win-dealer; options=(-DOKEL_DEALER=win) ;;
        *)      echo "usage: $0 test [--asan|--tsan|--clang|--win-dealer|--windows]" >&2; exit 2 ;;
    esac
    if [[ ${1:-} == --[at]san ]]; then
        # Benchmarks are measured in the plain build only.
        options+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
        sanitizer_env
    fi
    if [ ${#selection[@]} -eq 0 ]; then
        configure_and_build "$dir" "${options[@]}"
    else
        # Only the selected tests are built, with what they link and load.
        configure "$dir" "${options[@]}"
        local targets=()
        mapfile -t targets < <(ctest --test-dir "$dir" -N "${selection[@]}" \
                                   | sed -n 's/^ *Test *#[0-9]*: *//p')
        [ ${#targets[@]} -gt 0 ] || { echo "no test in $dir is labelled ${selection[*]}" >&2; return 1; }
        cmake --build "$dir" --parallel --target "${targets[@]}"
    fi
    ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" "${selection[@]}"
}

# Qt for MinGW-w64 is built once into a cache shared by every clone (see
# cmake/windows/build-qt.sh); the Windows programs run under Wine, offscreen.
windows_tests() {
    local qt
    qt=$(cmake/windows/build-qt.sh)
    configure_and_build build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake \
        -DCMAKE_PREFIX_PATH="$qt"
    # A program that hangs under Wine fails its test in ten minutes, not in
    # CTest's default of 25.
    local status=0
    ctest --test-dir build-windows --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?
    # Debian's Wine now and then faults in a process it starts, before or
    # beside the program's own code (once in about ten runs of the leg). Where
    # a failed test's output shows such a fault, the failed tests run once
    # more; a fault of okel's own comes back and fails the leg, as does any
    # other failure.
    if [ "$status" -ne 0 ] \
        && grep -q -a 'wine: Unhandled page fault' build-windows/Testing/Temporary/LastTest.log; then
        echo "windows: Wine faulted in a failed test above; the failed tests run once more" >&2
        ctest --test-dir build-windows --output-on-failure --rerun-failed --timeout 600
        return
    fi
    return "$status"
}

# ./dev.sh fuzz [SECONDS]: every libFuzzer target for SECONDS (default 60), all
# at once, each from a scratch copy of its seeds so the committed corpus stays
# as it is. Any crash, leak, sanitizer report or timeout fails the run; the
# input that caused it is kept in build-fuzz/runs/<target>/artifacts/.
fuzz() {
    local seconds=${1:-60}
    if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
        echo "usage: $0 fuzz [SECONDS]" >&2; exit 2
    fi
    local dir=build-fuzz
    configure_and_build "$dir" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DOKEL_FUZZ=ON -DOKEL_BUILD_TESTS=OFF -DOKEL_BUILD_TOOLS=OFF -DOKEL_BUILD_EXAMPLES=OFF
    sanitizer_env
    local name binary pids=() names=()
    while read -r name binary; do
        local work=$dir/runs/$name options=()
        rm -rf "$work"
        mkdir -p "$work/corpus" "$work/artifacts"
        [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$work/corpus/"
        # Fixtures kept elsewhere that seed the target too, one path per line.
        if [ -f "tests/fuzz/$name.seeds" ]; then
            local seed
            while read -r seed; do
                [[ -z $seed || $seed == \#* ]] && continue
                cp "$seed" "$work/corpus/seed-$(echo "$seed" | tr '/' '-')"
            done <"tests/fuzz/$name.seeds"
        fi
        [ -f "tests/fuzz/$name.dict" ] && options+=("-dict=tests/fuzz/$name.dict")
        # libFuzzer flags of the target's own, one per line (such as -max_len).
        [ -f "tests/fuzz/$name.options" ] && mapfile -t -O ${#options[@]} options <"tests/fuzz/$name.options"
        "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$work/artifacts/" "${options[@]}" "$work/corpus" >"$work/log" 2>&1 &
        pids+=($!)
        names+=("$name")
    done <"$dir/fuzz_targets.txt"
    local i failed=0
    for i in "${!pids[@]}"; do
        name=${names[$i]}
        local work=$dir/runs/$name status=0
        wait "${pids[$i]}" || status=$?
        if [ "$status" -ne 0 ] || grep -qE '^(==[0-9]+==ERROR|SUMMARY: )|runtime error:' "$work/log" \
                || [ -n "$(ls -A "$work/artifacts")" ]; then
            echo "== $name: FAILED (exit $status)"
            tail -n 60 "$work/log"
            failed=1
        else
            echo "== $name: $(grep -E '^stat::number_of_executed_units' "$work/log" | awk '{print $2}') runs in ${seconds}s, clean"
        fi
    done
    return $failed
}

# ./dev.sh bench [benchmark options]: the AES benchmarks on one core
# (OKEL_BENCH_CORE, default 0; pick one that other work leaves idle). Their
# ratios come from paired rounds: okel's calls and OpenSSL's alternate, timed
# on the thread's CPU time. First with OpenSSL's defaults (AES-NI), then with
# OpenSSL's software AES (AES-NI and its SSSE3 code masked off) for the 1 MiB
# texts, in this build and again in the -O2 and clang builds; the clang build
# also times the 15 B and 1 KiB calls against AES-NI, as this one does. Each
# run ends with its table of ratios.
bench() {
    if [ "${1:-}" = --check ]; then
        [ $# -eq 1 ] || { echo "usage: $0 bench --check" >&2; exit 2; }
        bench_check
        return
    fi
    local core=${OKEL_BENCH_CORE:-0} software='~0x200020200000000'
    # Executables are laid out as installed, in bin/ of each build.
    local aes=bin/bench_aescodec
    configure_and_build "$build_dir" -DOKEL_BUILD_BENCHMARKS=ON
    echo "== GCC Release: OpenSSL with its default code (AES-NI)"
    taskset -c "$core" "$build_dir/$aes" --benchmark_filter='^(paired|memory)' "$@"
    echo
    echo "== GCC Release: OpenSSL's software AES, 1 MiB texts"
    OPENSSL_ia32cap=$software taskset -c "$core" "$build_dir/$aes" --benchmark_filter='^paired/.*/1MiB' "$@"
    configure_and_build "$o2_dir" "${o2_options[@]}" -DOKEL_BUILD_BENCHMARKS=ON
    echo
    echo "== GCC RelWithDebInfo (-O2): OpenSSL's software AES, 1 MiB texts"
    OPENSSL_ia32cap=$software taskset -c "$core" "$o2_dir/$aes" \
        --benchmark_filter='^paired/.*/1MiB' "$@"
    configure_and_build "$clang_dir" "${clang_options[@]}" -DOKEL_BUILD_BENCHMARKS=ON
    echo
    echo "== clang-14 Release: OpenSSL with its default code (AES-NI), 15 B and 1 KiB texts"
    taskset -c "$core" "$clang_dir/$aes" --benchmark_filter='^paired/.*/(15B|1KiB)' "$@"
    echo
    echo "== clang-14 Release: OpenSSL's software AES, 1 MiB texts"
    OPENSSL_ia32cap=$software taskset -c "$core" "$clang_dir/$aes" \
        --benchmark_filter='^paired/.*/1MiB' "$@"
    echo
    echo "== Language changes and the lint on ordinary, crafted and limit-sized string files"
    taskset -c "$core" "$build_dir/bench/bench_stringsfile/Contents/MacOS/bench_stringsfile"
    echo
    echo "== okel-inspect check against a loopback server: addresses on one host, endless pages"
    taskset -c "$core" "$build_dir/bin/bench_linkcheck"
}

# ./dev.sh bench --check: the ratios of the paired rounds (both sides
# alternate, on the thread's CPU time, the median of the rounds) against the
# failing limits in bench/limits.txt, one per row, each with its reason.
# Ratios only, never times, so that a slower or busier machine passes alike;
# a row that is missing from the run fails too. Runs in build/, which the
# plain suite has built, with the benchmarks added: nothing else rebuilds.
bench_check() {
    local core=${OKEL_BENCH_CORE:-0} limits=bench/limits.txt dir=$build_dir/bench-check
    configure "$build_dir" -DOKEL_BUILD_BENCHMARKS=ON
    cmake --build "$build_dir" --parallel --target bench_stringsfile bench_aescodec
    rm -rf "$dir"
    mkdir -p "$dir"
    taskset -c "$core" "$build_dir/bench/bench_stringsfile/Contents/MacOS/bench_stringsfile" \
        --benchmark_filter='^paired/' --ratios="$dir/bench_stringsfile.txt" >"$dir/bench_stringsfile.log" 2>&1 || true
    taskset -c "$core" "$build_dir/bin/bench_aescodec" --benchmark_filter='^paired-naive/' \
        --ratios="$dir/bench_aescodec.txt" >"$dir/bench_aescodec.log" 2>&1 || true
    local program row bound limit rest ratio failed=()
    printf '%-18s %-44s %8s  %s\n' program row ratio limit
    while read -r program row bound limit rest; do
        [[ -z $program || $program == \#* ]] && continue
        ratio=$(awk -v row="$row" '$1 == row { print $2 }' "$dir/$program.txt" 2>/dev/null)
        local verdict=ok
        if [ -z "$ratio" ]; then
            verdict="FAILED (not measured; see $dir/$program.log)"
        elif ! awk -v r="$ratio" -v b="$bound" -v l="$limit" \
                'BEGIN { exit !((b == "<=" && r <= l) || (b == ">=" && r >= l)) }'; then
            verdict=FAILED
        fi
        printf '%-18s %-44s %8s  %s %s  %s\n' "$program" "$row" "${ratio:--}" "$bound" "$limit" "$verdict"
        [ "$verdict" = ok ] || failed+=("$program $row")
    done <"$limits"
    if [ ${#failed[@]} -ne 0 ]; then
        local IFS=,
        echo "bench --check: outside its limit in $limits: ${failed[*]}" >&2
        return 1
    fi
    echo "bench --check: every ratio within its limit ($limits)"
}

# ./dev.sh docs: the API reference of the public headers. Doxygen's warnings
# are errors, so an undocumented public operation fails the run. Only the
# library's configuration is needed: nothing is compiled.
docs() {
    local dir=build-docs
    cmake -S . -B "$dir" -G Ninja -DOKEL_BUILD_DOCS=ON -DOKEL_BUILD_TESTS=OFF \
        -DOKEL_BUILD_TOOLS=OFF -DOKEL_BUILD_EXAMPLES=OFF >/dev/null
    cmake --build "$dir" --target docs
    echo "API reference: $dir/docs/html/index.html"
}

# ./dev.sh abi [--update]: the binary interface of each installed okel library
# (its exported symbols, the layout of its exported classes and their virtual
# tables, as libabigail reads them from the debug information) against the
# baseline in abi/<platform>/. The shipped configuration is built with debug
# information and installed to a scratch prefix; only what the installed
# headers declare counts. Any change to what the baseline holds fails; added
# symbols are listed and pass. --update rewrites the baseline.
abi() {
    local update=0
    case "${1:-}" in
        "")       ;;
        --update) update=1 ;;
        *)        echo "usage: $0 abi [--update]" >&2; exit 2 ;;
    esac
    local dir=build-abi platform baseline suppressions=abi/okel.abignore
    platform=$(uname -s | tr '[:upper:]' '[:lower:]')-$(uname -m)
    baseline=abi/$platform
    # The debug information names the checkout and build folders; mapped to
    # fixed names, the dump is the same byte for byte from any clone.
    configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
        -DOKEL_BUILD_TESTS=OFF -DOKEL_BUILD_TOOLS=OFF -DOKEL_BUILD_EXAMPLES=OFF \
        "-DCMAKE_CXX_FLAGS=-fdebug-prefix-map=$PWD=/okel -fdebug-prefix-map=$PWD/$dir=/okel/build"
    abi_prefix=$(mktemp -d)
    trap 'rm -rf -- "$abi_prefix"' EXIT
    cmake --install "$dir" --prefix "$abi_prefix" >/dev/null
    local dumps=$dir/abi/$platform library name
    rm -rf "$dumps"
    mkdir -p "$dumps"
    # Locations and sequence numbers would make every edit churn the
    # baseline; names hash to the same ids from build to build.
    while read -r library; do
        name=$(basename "$library")
        abidw --headers-dir "$abi_prefix/include/okel" --drop-private-types --no-show-locs \
            --short-locs --no-comp-dir-path --no-corpus-path --type-id-style hash \
            --out-file "$dumps/${name%%.so*}.abi" "$library"
    done < <(find "$abi_prefix" -type f -name 'lib*.so*' | sort)
    if [ -z "$(find "$dumps" -name '*.abi')" ]; then
        echo "abi: the install holds no okel library" >&2
        return 1
    fi
    if [ "$update" -eq 1 ]; then
        rm -rf "$baseline"
        mkdir -p "$baseline"
        cp "$dumps"/*.abi "$baseline/"
        echo "abi: $baseline rewritten from $dir"
        return
    fi
    if [ -z "$(find "$baseline" -name '*.abi' 2>/dev/null)" ]; then
        echo "abi: no baseline for $platform in $baseline; ./dev.sh abi --update writes one" >&2
        return 1
    fi
    # Any change to what the baseline holds fails, compatible or not: a swap
    # of two fields is "a change" (exit 4) to abidiff, not "incompatible" (8).
    local diff=(abidiff --no-default-suppression --suppressions "$suppressions")
    local failed=0 dump old status report
    for old in "$baseline"/*.abi; do
        [ -f "$dumps/$(basename "$old")" ] && continue
        echo "== $(basename "$old" .abi): in the baseline, but no longer installed"
        failed=1
    done
    for dump in "$dumps"/*.abi; do
        name=$(basename "$dump" .abi)
        old=$baseline/$name.abi
        if [ ! -f "$old" ]; then
            echo "== $name: installed, but not in the baseline ($old)"
            failed=1
            continue
        fi
        status=0
        "${diff[@]}" --no-added-syms "$old" "$dump" >/dev/null || status=$?
        if [ "$status" -ne 0 ]; then
            # The whole report, so that a changed signature shows its new form.
            "${diff[@]}" "$old" "$dump" || true
            echo "== $name: changed against $old (abidiff --no-added-syms: exit $status)"
            failed=1
            continue
        fi
        status=0
        report=$("${diff[@]}" "$old" "$dump") || status=$?
        if [ "$status" -ne 0 ]; then
            echo "$report"
            echo "== $name: as in the baseline, with the additions above"
        elif cmp -s "$old" "$dump"; then
            echo "== $name: as in the baseline"
        else
            # What abidiff does not count (private members, types no exported
            # symbol reaches) still makes the dump differ: said, so that a
            # stale baseline is seen and renewed on purpose, but not a failure.
            echo "== $name: as in the baseline for abidiff; the dump differs from it only in" \
                 "what abidiff does not count: renew it in a commit of its own (./dev.sh abi --update)"
        fi
    done
    if [ "$failed" -ne 0 ]; then
        echo "abi: the binary interface changed; abi/README.md says" \
             "when ./dev.sh abi --update is right" >&2
    fi
    return $failed
}

# ./dev.sh --help: one line per command.
help() {
    cat <<EOF
usage: $0 COMMAND [options]
  demo [--gui]     build, lay out the sample bundle and inspect it; --gui: then show the About box
  test [VARIANT]   build and run the whole suite (build/); VARIANT: --asan, --tsan, --clang, --win-dealer or --windows
  windows-qt       build Qt for MinGW-w64 into its cache where it is missing (test --windows does so too)
  fuzz [SECONDS]   every fuzz target for SECONDS each, default 60 (build-fuzz/)
  bench            the benchmarks, pinned to one core (OKEL_BENCH_CORE, default 0)
  bench --check    the paired-round ratios against the limits in bench/limits.txt (build/)
  docs             the API reference with Doxygen, warnings as errors (build-docs/docs/html/)
  abi [--update]   the installed library's binary interface against abi/<platform>/; --update rewrites it
  screenshot       regenerate examples/aboutbox/aboutbox.png (offscreen)
EOF
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
    ""|-h|--help) help ;;
    demo)  install_missing "${packages[@]}"; demo "$@" ;;
    docs)  install_missing "${packages[@]}" doxygen; docs ;;
    abi)   install_missing "${packages[@]}" abigail-tools; abi "$@" ;;
    test)  if [ "${1:-}" = --windows ]; then
               [ $# -eq 1 ] || { echo "usage: $0 test --windows" >&2; exit 2; }
               install_missing "${windows_packages[@]}"; windows_tests
           else
               extra=()
               [ "${1:-}" = --clang ] && extra=(clang-14)
               [ "${1:-}" = --asan ] && extra=(clang-14 libclang-rt-14-dev)
               install_missing "${test_packages[@]}" "${extra[@]}"; run_tests "$@"
           fi ;;
    screenshot) install_missing "${packages[@]}"; screenshot ;;
    windows-qt) install_missing "${windows_packages[@]}"; cmake/windows/build-qt.sh >/dev/null ;;
    fuzz)  install_missing "${fuzz_packages[@]}"; fuzz "$@" ;;
    bench) install_missing "${bench_packages[@]}"; bench "$@" ;;
    *)     echo "$0: unknown command $command; $0 --help lists them" >&2; exit 2 ;;
esac
