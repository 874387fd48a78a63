#!/usr/bin/env bash
# The Windows program, built and tested without Windows: cross-builds the program and every test that runs on
# Windows with MinGW-w64 into build-windows/, and runs the tests under Wine on a virtual X display, the end-to-end
# session with the device simulator included; among them the Windows packages are made into build-windows/package/
# and tried. Ends with CTest's summary line.
#   scripts/windows-check.sh [--qt PREFIX]
# Qt for MinGW comes from --qt, else from the ready-made archive in ../shared/toolchains/ beside the repository, else
# it is built from source (scripts/build-qt-mingw.sh, about 20 minutes). Unpacked or built Qt and the Wine prefix are
# kept in ${XDG_CACHE_HOME:-~/.cache}/distance-logger.
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$PWD

qt=
while (($#)); do
    case $1 in
    --qt)
        qt=$(realpath "${2:?--qt needs the Qt prefix}")
        shift 2
        ;;
    *)
        echo "usage: scripts/windows-check.sh [--qt PREFIX]" >&2
        exit 2
        ;;
    esac
done

scripts/install-deps.sh windows

cache=${XDG_CACHE_HOME:-$HOME/.cache}/distance-logger
mkdir -p "$cache"
qt_version=qt-6.4.2-mingw64
archive=$repository/../shared/toolchains/$qt_version.tar.xz

if [[ -z $qt ]]; then
    qt=$cache/$qt_version
    if [[ -f $archive ]]; then
        # Unpacked again whenever the archive changes.
        stamp=$(sha256sum "$archive" | cut -d' ' -f1)
        if [[ ! -f $qt/.unpacked || $(<"$qt/.unpacked") != "$stamp" ]]; then
            echo "Unpacking $archive into $cache"
            rm -rf "$qt"
            tar xf "$archive" -C "$cache"
            echo "$stamp" >"$qt/.unpacked"
        fi
    elif [[ ! -f $qt/.built ]]; then
        echo "No ready Qt for MinGW in $(dirname "$archive"): building it from source into $qt"
        rm -rf "$qt"
        scripts/build-qt-mingw.sh "$qt" "$cache/qt-build"
        touch "$qt/.built"
    fi
fi
if [[ ! -x $qt/bin/qt-cmake ]]; then
    echo "windows-check.sh: $qt holds no Qt for MinGW (no bin/qt-cmake)" >&2
    exit 1
fi

# The end-to-end session needs the device simulator, a Linux program; it comes from the Release build of
# scripts/test.sh, built here if need be.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target distance-sim

build_started=$SECONDS
"$qt/bin/qt-cmake" -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGGER_HOST_BUILD="$PWD/build-release"
cmake --build build-windows
echo "Cross build: $((SECONDS - build_started)) s"

# A private X server; Wine's desktop for the prefix lives on it, so it comes first.
display_pipe=$(mktemp -u)
mkfifo "$display_pipe"
# Large enough for the help window at twice the density, which Windows would shrink to the screen.
Xvfb -displayfd 3 -screen 0 3200x2400x24 -nolisten tcp 3>"$display_pipe" >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 display_number <"$display_pipe" || true
rm -f "$display_pipe"
if [[ -z ${display_number:-} ]]; then
    echo "windows-check.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=:$display_number
export WINEPREFIX=$cache/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml=
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

stop_servers() {
    "$wineserver" -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap stop_servers EXIT

# A fresh prefix for every run: nothing left over from an earlier run (COM mappings, windows, settings) can decide a
# test.
prefix_started=$SECONDS
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
# Debian's Wine keeps its own fonts (Tahoma behind the default dialog font) out of new prefixes; without them Windows
# programs fall back to whatever face sorts first.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# Two COM ports besides the machine's own, so the port list has names to show; no program opens them. No crash
# dialog: a crashing test ends and fails. Windows of their own, not handed to a window manager: there is none on the
# virtual display, and Wine would wait two seconds for it whenever a window closes.
regedit_file=$WINEPREFIX/drive_c/windows-check.reg
cat >"$regedit_file" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Wine\Ports]
"COM3"="/dev/null"
"COM12"="/dev/null"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
REG
"$wine" regedit /S "C:\\windows-check.reg" >/dev/null 2>&1
rm -f "$regedit_file"
# The serial driver reads the ports at start-up: start the prefix again, and keep its server running for the tests.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
"$wineserver" -p >/dev/null 2>&1
"$wine" wineboot >/dev/null 2>&1
echo "Wine prefix: $((SECONDS - prefix_started)) s"

cd build-windows
# Wine now and then stalls one system call for minutes soon after its prefix starts (a test was seen waiting in
# GetFileType on its own temporary file, and passing at once when run again): a test that fails is run once more, and
# the log keeps both runs.
ctest --output-on-failure --repeat until-pass:2
