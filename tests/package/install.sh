#!/usr/bin/env bash
# The Debian package as a user gets it: made by scripts/package from the optimised build, checked
# by lintian, installed with apt-get, the installed client started to its first frame, then
# purged, after which nothing of it is left under /usr. Needs root and apt; skipped without them,
# and skipped when a Quillnet package is already installed on this machine (it is left alone).
# Usage: install.sh APP_ID
set -uo pipefail

APP_ID="$1"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
SKIP=77

skip() {
    echo "SKIP: $*"
    exit $SKIP
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in dpkg dpkg-deb dpkg-query apt-get flock; do
    command -v "$tool" >/dev/null || skip "$tool is not available"
done

# One package test at a time on this machine, whichever clone it runs from.
exec 9>/var/lock/quillnet-package-test.lock
flock -w 1800 9 || { echo "FAIL: another package test holds the lock"; exit 1; }
installed() { dpkg-query -W -f='${Status}' quillnet 2>/dev/null | grep -q "install ok installed"; }
installed && skip "a quillnet package is installed on this machine; the test leaves it alone"

WORK="$(mktemp -d)"
ours=""
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@"; }
cleanup() {
    [ -n "$ours" ] && installed && apt purge quillnet >/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "--- making the package"
deb="$("$ROOT/scripts/package" "$WORK" | tail -n1)" || fail "scripts/package failed"
[[ "$(basename "$deb")" =~ ^quillnet_[0-9.]+_amd64\.deb$ ]] || fail "unexpected package name: $deb"
[ -f "$deb" ] || fail "no package at $deb"

echo "--- its contents"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$WORK/contents"
cat "$WORK/contents"
for path in /usr/bin/quillnet /usr/lib/quillnet/ "/usr/share/applications/$APP_ID.desktop" \
    "/usr/share/metainfo/$APP_ID.metainfo.xml" "/usr/share/icons/hicolor/scalable/apps/$APP_ID.svg" \
    /usr/share/doc/quillnet/copyright /usr/share/doc/quillnet/changelog.gz; do
    grep -qxF "$path" "$WORK/contents" || fail "the package lacks $path"
done
for size in 16 22 24 32 48 64 128 256 512; do
    grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png" "$WORK/contents" ||
        fail "the package lacks the $size px icon"
done
# The stand-in core is a development tool, never shipped.
grep -q '/libcore$' "$WORK/contents" && fail "the package carries a core"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6core6' || fail "the dependencies were not found by dpkg-shlibdeps"

if command -v lintian >/dev/null; then
    echo "--- lintian"
    lintian --fail-on error --allow-root "$deb" || fail "lintian reports errors"
fi

echo "--- installing"
ours=1
apt install "$deb" || fail "apt-get install failed"
installed || fail "the package is not installed"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "/usr/share/applications/$APP_ID.desktop" || fail "the installed desktop entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml" || fail "the installed metainfo is not valid"
fi
command -v quillnet | grep -qx /usr/bin/quillnet || fail "quillnet is not on the search path"

echo "--- the installed client, to its first frame"
home="$WORK/home"
mkdir -p "$home"
(cd "$WORK" && HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    QUILLNET_CREDENTIAL_SERVICE=Quillnet-test GSETTINGS_BACKEND=keyfile timeout 120 quillnet --self-test) \
    >"$WORK/client.log" 2>&1
status=$?
tail -n 20 "$WORK/client.log"
[ "$status" -eq 0 ] || fail "the installed client's self-test ended with $status"
grep -q "window: first home frame" "$WORK/client.log" || fail "the installed client drew no frame"
# The user's data folder, as from a build.
[ -f "$home/data/Quillnet/Quillnet/logs/quillnet.log" ] || fail "no developer log in the user's data folder"

echo "--- purging"
dpkg-query -L quillnet >"$WORK/installed"
apt purge quillnet || fail "apt-get purge failed"
ours=""
dpkg-query -W -f='${db:Status-Status}' quillnet 2>/dev/null | grep -qv not-installed &&
    fail "dpkg still knows the package: $(dpkg-query -W -f='${Status}' quillnet)"
# Every file is gone; a folder stays only where another package owns it too.
left=()
while read -r path; do
    [[ "$path" == /usr/* ]] || continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$WORK/installed"
[ ${#left[@]} -eq 0 ] || fail "left behind under /usr: ${left[*]}"
echo "PASS"
