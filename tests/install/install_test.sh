#!/bin/sh
# Installs the build as a user would (cmake --install into a prefix the user owns), checks
# that the programs, the desktop entry, its icon, the AppStream metadata and the examples are
# in place, and that the installed editor, started by a user with a fresh home, keeps its
# files in that user's data folder and writes nothing beside itself.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -u
cmake=$1
build=$2
source=$3
tmp=$(mktemp -d)
editor_pid=
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

prefix=$tmp/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "FAIL: cmake --install $build did not complete"
    exit 1
fi

for program in calvane calvane-cli devsim; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not an installed program"
done
desktop=$prefix/share/applications/com.marrowick.calvane.desktop
metainfo=$prefix/share/metainfo/com.marrowick.calvane.metainfo.xml
for file in "$desktop" "$metainfo" \
    "$prefix/share/icons/hicolor/scalable/apps/calvane.svg" \
    "$prefix/share/calvane/examples/bins/eec4_a9l.bin" \
    "$prefix/share/calvane/examples/definitions/A9L.def" \
    "$prefix/share/calvane/examples/zelt1_config.xls" \
    "$prefix/share/calvane/examples/ford.pid"; do
    [ -f "$file" ] || fail "${file#"$prefix"/} was not installed"
done
cmp -s "$source/examples/bins/eec4_a9l.bin" "$prefix/share/calvane/examples/bins/eec4_a9l.bin" ||
    fail "the installed example bin differs from examples/bins/eec4_a9l.bin"

# The desktop entry starts a program that was installed and shows the icon that was.
if [ -f "$desktop" ]; then
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -x "$prefix/bin/$exec_program" ] || fail "Exec=$exec_program names no installed program"
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "Icon=$icon names no installed icon"
    grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
        fail "the metadata does not launch $(basename "$desktop")"
fi

# The validators are used where they are installed (./run package installs them).
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
else
    echo "note: desktop-file-validate is not installed; the desktop entry was not validated"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 ||
        { cat "$tmp/appstream.log"; fail "appstreamcli refused the metadata"; }
else
    echo "note: appstreamcli is not installed; the metadata was not validated"
fi

"$prefix/bin/calvane-cli" identify "$prefix/share/calvane/examples/bins/eec4_a9l.bin" \
    >"$tmp/identify.txt" 2>&1
[ "$(cat "$tmp/identify.txt")" = A9L ] ||
    fail "the installed calvane-cli identified the example as: $(cat "$tmp/identify.txt")"

# A user with a fresh home starts the installed editor; the prefix is theirs to write, as
# ~/.local is, and still nothing may land beside the programs.
home=$tmp/home
mkdir -p "$home"
data=$home/.local/share/Marrowick/calvanev3
env -u CALVANE_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u CALVANE_PORTS HOME="$home" \
    "$prefix/bin/calvane" --no-splash >"$tmp/editor.log" 2>&1 &
editor_pid=$!
waited=0
while [ ! -d "$data/tunes" ] && [ $waited -lt 300 ] && kill -0 "$editor_pid" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
done
for folder in bins definitions tunes; do
    [ -d "$data/$folder" ] || fail "the editor made no $folder folder in the user's data folder $data"
done
beside=$(ls "$prefix/bin" | grep -v -x -e calvane -e calvane-cli -e devsim | tr "\n" " ")
[ -z "$beside" ] || fail "the editor wrote beside its programs: $beside"
kill "$editor_pid" 2>/dev/null
wait "$editor_pid" 2>/dev/null
editor_pid=

if [ $failures -ne 0 ]; then
    cat "$tmp/editor.log"
    exit 1
fi
echo "installed into $prefix: programs, desktop entry, icon, metadata, examples; the editor keeps its files in $data"
