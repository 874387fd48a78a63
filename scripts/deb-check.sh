#!/usr/bin/env bash
# The Debian package as its users get it: made by CPack from the Release build, installed with apt-get, the installed
# program shows its main window on a virtual X display, the command-line recorder runs and its service template is
# installed but not enabled, and removing the package leaves none of its files behind.
#   scripts/deb-check.sh
# Debian 12, as root. It installs into the system and removes again, so it is no part of scripts/test.sh, which
# developers run beside each other on one machine; and it refuses to run where distance-logger is installed already,
# a copy it must not take away.
set -euo pipefail
cd "$(dirname "$0")/.."

if dpkg-query -W -f='${Status}' distance-logger 2>/dev/null | grep -q "install ok installed"; then
    echo "deb-check.sh: distance-logger is installed on this machine; remove it first" >&2
    exit 1
fi
scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target distance-logger distance-capture distance-sim
rm -f build-release/distance-logger_*.deb
(cd build-release && cpack -G DEB >/dev/null)
deb=$(echo build-release/distance-logger_*.deb)
echo "Package: $deb ($(du -k "$deb" | cut -f1) KiB)"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq -o DPkg::Lock::Timeout=300 "./$deb" >/dev/null
# Its files, not the folders it shares with other packages.
mapfile -t files < <(dpkg-query -L distance-logger | while read -r path; do [[ -d $path ]] || echo "$path"; done)
remove() { apt-get purge -y -qq -o DPkg::Lock::Timeout=300 distance-logger >/dev/null; }
trap remove EXIT
echo "Installed: ${#files[@]} files"

python3 tests/package/shows_window.py "$(command -v distance-logger)"
# The recorder without a window runs, and its service template is there, not enabled.
distance-capture --version | grep -q "^distance-capture "
unit=$(dpkg-query -L distance-logger | grep "/systemd/system/distance-capture@.service$")
if [[ -z $unit || -e /etc/systemd/system/multi-user.target.wants/distance-capture@.service ]]; then
    echo "FAILED: the service template is missing, or enabled" >&2
    exit 1
fi

trap - EXIT
remove
left=()
for path in "${files[@]}"; do
    if [[ -e $path || -L $path ]]; then
        left+=("$path")
    fi
done
if dpkg-query -W -f='${Status}' distance-logger 2>/dev/null | grep -qv "not-installed"; then
    left+=("the package's entry in dpkg's database")
fi
if ((${#left[@]})); then
    echo "FAILED: removing the package left ${left[*]}" >&2
    exit 1
fi
echo "passed: installed, showed its window, removed without a trace"
