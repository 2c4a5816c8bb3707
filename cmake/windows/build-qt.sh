#!/usr/bin/env bash
# Builds Qt for Windows x86-64 with MinGW-w64 from Debian's own qt6-base
# source, once, into a cache that every clone and CI share.
#   cmake/windows/build-qt.sh          print the cache folder, building it if missing
#   cmake/windows/build-qt.sh --path   print the cache folder only
#   cmake/windows/build-qt.sh --check  exit 0 when the cache is complete
# The cache root is OKEL_QT_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/okel; the
# folder's name holds the Qt version and a digest of the options below, so a
# change to either builds a new one beside the old.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

qt_version=6.4.2
source_package=qt6-base
toolchain=$here/mingw-w64-x86_64.cmake

# Only what okel, its tests and its examples use. The source package has no
# wintab, hence no tablet events; the windows platform plug-in of 6.4 does
# not compile with OpenGL off, so Qt picks dynamic OpenGL. The suite runs on
# the offscreen platform, whose only style is Fusion and whose fonts come
# through FreeType, and reads and writes PNG alone: no Direct2D platform
# plug-in, no Vista style, no JPEG, GIF or ICO plug-in, no PDF, ODF or
# Markdown writers. The About box shows labels, buttons, tabs, a combo box,
# a scroll area and message boxes: no graphics view, accessibility, standard
# dialogs beside the message box, dock or MDI windows, date, calendar, dial
# or LCD widgets, tray icon, session manager, movies or Vulkan.
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_direct2d1_1=OFF
    -DFEATURE_style_windowsvista=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
    -DFEATURE_pdf=OFF
    -DFEATURE_textodfwriter=OFF
    -DFEATURE_textmarkdownreader=OFF
    -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_graphicsview=OFF
    -DFEATURE_accessibility=OFF
    -DFEATURE_filedialog=OFF
    -DFEATURE_colordialog=OFF
    -DFEATURE_fontdialog=OFF
    -DFEATURE_wizard=OFF
    -DFEATURE_inputdialog=OFF
    -DFEATURE_errormessage=OFF
    -DFEATURE_progressdialog=OFF
    -DFEATURE_fontcombobox=OFF
    -DFEATURE_calendarwidget=OFF
    -DFEATURE_datetimeedit=OFF
    -DFEATURE_mdiarea=OFF
    -DFEATURE_dockwidget=OFF
    -DFEATURE_toolbox=OFF
    -DFEATURE_undoview=OFF
    -DFEATURE_lcdnumber=OFF
    -DFEATURE_dial=OFF
    -DFEATURE_keysequenceedit=OFF
    -DFEATURE_splashscreen=OFF
    -DFEATURE_columnview=OFF
    -DFEATURE_systemtrayicon=OFF
    -DFEATURE_sessionmanager=OFF
    -DFEATURE_movie=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_opengl=ON
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF
    # Qt is what the suite runs on, not what it measures: not optimized,
    # which compiles in less time than -O1, itself a fifth less than -O2.
    -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON
    "-DCMAKE_C_FLAGS_RELEASE=-O0 -DNDEBUG"
    "-DCMAKE_CXX_FLAGS_RELEASE=-O0 -DNDEBUG"
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)

# Keyed by what Qt is built with, not by the toolchain file's text, which
# okel's build may change without touching Qt; the key is known before the
# compiler is installed, so a cache is found on a fresh machine.
key=$( (printf '%s\n' "${options[@]}" x86_64-w64-mingw32-g++-posix) | sha256sum | cut -c1-12)
cache_root=${OKEL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/okel}
prefix=$cache_root/qt-$qt_version-mingw-w64-x86_64-$key
stamp=$prefix/.okel-complete

case "${1:-}" in
    --path)  echo "$prefix"; exit 0 ;;
    --check) [ -f "$stamp" ]; exit ;;
    "")      ;;
    *)       echo "usage: $0 [--path|--check]" >&2; exit 2 ;;
esac
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

# The source comes through a private sources list, so the machine's apt
# configuration is left as it is.
work=$cache_root/work-$qt_version-$key
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/parts"
cat >"$work/apt/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
SOURCES
# Downloads into a root-owned folder run as root, which apt would otherwise
# warn about for every file.
apt_options=(-o "APT::Sandbox::User=root"
             -o "Dir::Etc::SourceList=$work/apt/sources.list"
             -o "Dir::Etc::SourceParts=$work/apt/parts"
             -o "Dir::State::Lists=$work/apt/lists")
start=$(date +%s)
echo "Building Qt $qt_version for MinGW-w64 into $prefix (about 15 minutes on 8 cores)" >&2
(
    cd "$work"
    apt-get "${apt_options[@]}" update -qq
    apt-get "${apt_options[@]}" source --download-only -qq "$source_package"
) >&2
tar -xf "$work"/${source_package}_${qt_version}*.orig.tar.xz -C "$work"
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qtbase*' | head -n 1)

cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${options[@]}" >"$work/configure.log" 2>&1 \
    || { tail -n 40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel >"$work/build.log" 2>&1 \
    || { grep -B2 -A10 -m3 'error' "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1
echo "Qt for MinGW-w64 built in $(( $(date +%s) - start )) s" >&2
touch "$stamp"
rm -rf "$work"
echo "$prefix"
