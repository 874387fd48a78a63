#!/usr/bin/env bash
# Builds Qt 6.4.2 for Windows x86-64 with Debian 12's MinGW-w64 and installs it into PREFIX: qtbase (Core, Gui,
# Widgets, Test, the windows platform plugin and styles) from Debian's source package, and qtserialport from
# ../shared/third-party/ beside the repository. The same Qt version as Debian's own, whose moc, rcc and uic it uses.
# About 20 minutes on two cores; scripts/windows-check.sh runs it when no ready Qt for MinGW is at hand.
#   scripts/build-qt-mingw.sh PREFIX [WORK_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$PWD

if (($# < 1)); then
    echo "usage: scripts/build-qt-mingw.sh PREFIX [WORK_FOLDER]" >&2
    exit 2
fi
prefix=$(realpath -m "$1")
work=$(realpath -m "${2:-$prefix.build}")
serialport_tarball=$repository/../shared/third-party/qtserialport-6.4.2.tar.xz
if [[ ! -f $serialport_tarball ]]; then
    echo "build-qt-mingw.sh: $serialport_tarball is missing" >&2
    exit 1
fi

scripts/install-deps.sh windows qt-mingw-source

# Lets apt fetch source packages from where the machine already takes its binary ones: every entry for the release's
# main component (SUITE) that serves only binary packages gets deb-src too, in the Types of a deb822 stanza and as a
# twin line in the one-line format. FOLDER is apt's configuration folder.
#   add_source_entries FOLDER SUITE
add_source_entries() {
    local folder=$1 suite=$2 file
    for file in "$folder"/sources.list.d/*.sources; do
        [[ -f $file ]] || continue
        awk -v suite="$suite" '
            function flush(i) {
                if (types && suiteFound && mainFound && !sourceFound)
                    lines[types] = lines[types] " deb-src"
                for (i = 1; i <= count; ++i)
                    print lines[i]
                count = types = suiteFound = mainFound = sourceFound = 0
            }
            /^[ \t]*$/ { flush(); print; next }
            {
                lines[++count] = $0
                field = tolower($1)
                for (i = 2; i <= NF; ++i) {
                    if (field == "types:" && $i == "deb-src") sourceFound = 1
                    if (field == "suites:" && $i == suite) suiteFound = 1
                    if (field == "components:" && $i == "main") mainFound = 1
                }
                if (field == "types:") types = count
            }
            END { flush() }' "$file" >"$file.new"
        cat "$file.new" >"$file"
        rm "$file.new"
    done
    for file in "$folder"/sources.list "$folder"/sources.list.d/*.list; do
        [[ -f $file ]] || continue
        awk -v suite="$suite" '
            { print }
            $1 == "deb" {
                rest = $0
                sub(/^[ \t]*deb[ \t]+/, "", rest)
                words = rest
                sub(/^\[[^]]*\][ \t]*/, "", words)
                n = split(words, word)
                mainFound = 0
                for (i = 3; i <= n; ++i)
                    if (word[i] == "main") mainFound = 1
                if (word[2] == suite && mainFound)
                    print "deb-src " rest
            }' "$file" >"$file.new"
        cat "$file.new" >"$file"
        rm "$file.new"
    done
}

# Debian's qtbase source.
if ! apt-get source --download-only --print-uris qt6-base >/dev/null 2>&1; then
    add_source_entries /etc/apt "$(. /etc/os-release && echo "$VERSION_CODENAME")"
    apt-get update -qq
fi
rm -rf "$work"
mkdir -p "$work"
cd "$work"
apt-get source --download-only qt6-base
tar xf qt6-base_6.4.2+dfsg.orig.tar.xz
qtbase=$(find . -maxdepth 1 -type d -name 'qtbase*' | head -n 1)

# Debian's tarball leaves out the tablet headers the Windows plugin includes; Wine's carry the same declarations and
# need a few of Wine's own macros in plain Windows terms.
wintab=$qtbase/src/3rdparty/wintab
mkdir -p "$wintab"
{
    printf '%s\n' '#include <windows.h>' '#define WINELIB_NAME_AW(x) x##W' \
        '#define DECL_WINELIB_TYPE_AW(x) typedef WINELIB_NAME_AW(x) x;' '#define API WINAPI'
    cat /usr/include/wine/wine/windows/wintab.h
} >"$wintab/wintab.h"
cp /usr/include/wine/wine/windows/pktdef.h "$wintab/pktdef.h"
# Qt 6.4.2's Windows plugin does not build without OpenGL otherwise.
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$qtbase/src/plugins/platforms/windows/qwindowswindow.cpp"

# The toolchain file lives in the prefix, which Qt's own toolchain file chains to by a relative path: the prefix can move.
mkdir -p "$prefix"
cat >"$prefix/mingw-w64-x86_64.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

cmake -S "$qtbase" -B build-qtbase -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_system_zlib=OFF
cmake --build build-qtbase
cmake --install build-qtbase

tar xf "$serialport_tarball"
"$prefix/bin/qt-cmake" -S qtserialport-6.4.2 -B build-qtserialport -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-qtserialport
cmake --install build-qtserialport

cd "$repository"
rm -rf "$work"
echo "Qt for MinGW installed in $prefix"
