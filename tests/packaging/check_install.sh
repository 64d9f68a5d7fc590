#!/usr/bin/env bash
# Installs each package's component into its own temporary prefix and checks that every file
# lands where the desktop, man and systemd conventions expect it, and that each is well formed.
# Usage: check_install.sh CMAKE BUILD_DIR VERSION BUILD_GUI(0|1)
set -uo pipefail

cmake=$1 build=$2 version=$3 gui=$4
release=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_RELEASE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
skip_status=77

for tool in desktop-file-validate appstreamcli groff man gzip readelf; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (make deps installs it)"
        exit $skip_status
    fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

install_component() {
    local component=$1
    if ! "$cmake" --install "$build" --prefix "$tmp/$component" --component "$component" \
        >"$tmp/$component.log" 2>&1; then
        fail "cmake --install of component $component failed:"
        cat "$tmp/$component.log"
    fi
}

# The component must install exactly these files (relative to the prefix), nothing more.
# QUORVANE_OPTIONAL_FILES (a regular expression) names files that may be there too.
expect_exactly() {
    local component=$1
    shift
    local actual expected
    actual=$(cd "$tmp/$component" 2>/dev/null && find . -type f -o -type l | sed 's|^\./||' |
        grep -vxE "${QUORVANE_OPTIONAL_FILES:-^$}" | sort)
    expected=$(printf '%s\n' "$@" | sort)
    if [ "$actual" != "$expected" ]; then
        fail "component $component installs other files than expected:"
        diff <(echo "$expected") <(echo "$actual") | sed -n 's/^[<>]/  &/p'
        echo "  (< expected, > installed)"
    fi
}

# Long option names that a program's --help lists.
help_options() {
    "$@" 2>&1 | grep -oE '^ +(-[[:alnum:]?], )?--[[:alnum:]-]+' | grep -oE -- '--[[:alnum:]-]+' || true
}

check_program() {
    local prefix=$1 program=$2 page=$3
    shift 3
    local binary=$prefix/bin/$program
    if [ ! -x "$binary" ]; then
        fail "$binary is missing or not executable"
        return
    fi
    local shown
    shown=$(QT_QPA_PLATFORM=offscreen timeout 20 "$binary" --version 2>&1)
    grep -qF "$version" <<<"$shown" || fail "$program --version shows '$shown', not $version"
    grep -qxF 'License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.' \
        <<<"$shown" || fail "$program --version does not name its licence: '$shown'"

    # Every option that --help lists (for each command) is explained in the man page.
    local options option
    options=$(for command in "" "$@"; do
        # shellcheck disable=SC2086
        help_options env QT_QPA_PLATFORM=offscreen timeout 20 "$binary" $command --help
    done | sort -u)
    local text
    text=$(zcat "$page" 2>/dev/null)
    for option in $options; do
        grep -qF -- "${option//-/\\-}" <<<"$text" ||
            fail "$program offers $option but its man page does not explain it"
    done
}

check_man_page() {
    local page=$1 name=$2
    if [ ! -f "$page" ]; then
        fail "man page $page is missing"
        return
    fi
    gzip -t "$page" || fail "$page is not a valid gzip file"
    # gzip -n leaves the time stamp field (bytes 4 to 7) zero: reproducible packages.
    [ "$(od -An -tx1 -j4 -N4 "$page" | tr -d ' ')" = 00000000 ] ||
        fail "$page carries a time stamp in its gzip header"
    zcat "$page" | grep -E "^\.TH \"?${name//-/\\\\-}\"? 1 .*\"Quorvane $version\"" >/dev/null ||
        fail "$page: its .TH line does not name $name, section 1, version $version"
    local warnings
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
}

check_debian_docs() {
    local prefix=$1 package=$2
    local docs=$prefix/share/doc/$package
    # Debian's machine-readable form: the format, one paragraph for every file, and the licence.
    local copyright=$docs/copyright
    head -1 "$copyright" 2>/dev/null |
        grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$copyright is not in Debian's machine-readable copyright format"
    grep -qx 'Files: \*' "$copyright" 2>/dev/null || fail "$copyright has no 'Files: *' paragraph"
    grep -qx 'Copyright: [0-9].*' "$copyright" 2>/dev/null || fail "$copyright holds no copyright"
    [ "$(grep -cx 'License: GPL-3+' "$copyright" 2>/dev/null)" = 2 ] ||
        fail "$copyright does not license the files under GPL-3+ and give that licence"
    grep -qF '/usr/share/common-licenses/GPL-3' "$copyright" 2>/dev/null ||
        fail "$copyright does not point to the GPL's text on Debian systems"
    gzip -t "$docs/changelog.Debian.gz" 2>/dev/null || fail "$docs/changelog.Debian.gz is broken"
    zcat "$docs/changelog.Debian.gz" 2>/dev/null | head -1 |
        grep -qF "$package ($version-$release) " ||
        fail "$docs/changelog.Debian.gz does not begin with $package ($version-$release)"
}

# quorvane-cli: the program, its man page, the systemd user unit; no desktop libraries.
cli=quorvane-cli
install_component $cli
expect_exactly $cli bin/quorvane-cli share/man/man1/quorvane-cli.1.gz \
    lib/systemd/user/quorvane-monitor.service \
    share/doc/quorvane-cli/copyright share/doc/quorvane-cli/changelog.Debian.gz \
    share/lintian/overrides/quorvane-cli
check_program "$tmp/$cli" quorvane-cli "$tmp/$cli/share/man/man1/quorvane-cli.1.gz" monitor replay \
    history "history coverage" "history openings" "history best" "history export" "history prune"
check_man_page "$tmp/$cli/share/man/man1/quorvane-cli.1.gz" QUORVANE-CLI
check_debian_docs "$tmp/$cli" quorvane-cli
if [ -x "$tmp/$cli/bin/quorvane-cli" ]; then
    desktop_libs=$(readelf -d "$tmp/$cli/bin/quorvane-cli" | grep -E 'NEEDED.*(Qt6(Gui|Widgets)|libX|libGL)')
    [ -z "$desktop_libs" ] || fail "quorvane-cli needs desktop libraries: $desktop_libs"
fi

unit=$tmp/$cli/lib/systemd/user/quorvane-monitor.service
if [ -f "$unit" ]; then
    grep -qxF "ExecStart=$tmp/$cli/bin/quorvane-cli monitor" "$unit" ||
        fail "the unit does not start $tmp/$cli/bin/quorvane-cli monitor: $(grep ExecStart "$unit")"
    grep -qx 'Restart=on-failure' "$unit" || fail "the unit does not restart on failure"
    grep -qx 'WantedBy=default.target' "$unit" || fail "the unit is not wanted by default.target"
    if command -v systemd-analyze >/dev/null; then
        verdict=$(systemd-analyze verify --man=no "$unit" 2>&1)
        [ -z "$verdict" ] || fail "systemd-analyze verify: $verdict"
    fi
fi

# quorvane: the window, its man page, the desktop entry and its icon in the hicolor theme.
if [ "$gui" = 1 ]; then
    win=quorvane
    install_component $win
    # The PNG map module, which quorvane-cli loads when the window's package is there too.
    map_module_pattern='lib(/[^/]+)?/quorvane/quorvane-map-png\.so'
    metainfo=share/metainfo/example.quorvane.Quorvane.metainfo.xml
    QUORVANE_OPTIONAL_FILES=$map_module_pattern expect_exactly $win bin/quorvane share/man/man1/quorvane.1.gz \
        share/applications/quorvane.desktop share/icons/hicolor/scalable/apps/quorvane.svg \
        $metainfo \
        share/doc/quorvane/copyright share/doc/quorvane/changelog.Debian.gz \
        share/lintian/overrides/quorvane
    check_program "$tmp/$win" quorvane "$tmp/$win/share/man/man1/quorvane.1.gz"
    check_man_page "$tmp/$win/share/man/man1/quorvane.1.gz" QUORVANE
    check_debian_docs "$tmp/$win" quorvane

    entry=$tmp/$win/share/applications/quorvane.desktop
    if [ -f "$entry" ]; then
        verdict=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $verdict"
        [ -z "$verdict" ] || fail "desktop-file-validate has hints: $verdict"
        exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
        [ -x "$tmp/$win/bin/$exec_program" ] ||
            fail "the desktop entry starts '$exec_program', which the package does not install"
        icon=$(sed -n 's/^Icon=//p' "$entry")
        [ -f "$tmp/$win/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
            fail "the desktop entry's icon '$icon' is not in the hicolor theme"
        grep -qE '^Categories=(.*;)?HamRadio;' "$entry" || fail "the desktop entry is not in HamRadio"
    fi
    # The AppStream metainfo: valid (warnings fail too), launching the desktop entry installed
    # beside it, under the project's licence.
    if [ -f "$tmp/$win/$metainfo" ]; then
        verdict=$(appstreamcli validate --no-net --no-color "$tmp/$win/$metainfo" 2>&1) ||
            fail "appstreamcli validate: $verdict"
        launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' \
            "$tmp/$win/$metainfo")
        [ -n "$launchable" ] && [ -f "$tmp/$win/share/applications/$launchable" ] ||
            fail "the metainfo launches '$launchable', which the package does not install"
        grep -qF '<project_license>GPL-3.0-or-later</project_license>' "$tmp/$win/$metainfo" ||
            fail "the metainfo does not give the project's licence, GPL-3.0-or-later"
    fi
    svg=$tmp/$win/share/icons/hicolor/scalable/apps/quorvane.svg
    [ ! -f "$svg" ] || grep -q '<svg' "$svg" || fail "$svg is not an SVG picture"
fi

# Replay maps: SVG with quorvane-cli alone; PNG only through the window package's module.
replay_map() {
    local prefix=$1 map=$2
    env -u QUORVANE_MAP_MODULE_DIR timeout 60 "$prefix/bin/quorvane-cli" replay --quiet \
        --data-dir "$tmp/data" --callsign N0CALL --locator JO62QM --map "$map" - \
        </dev/null >"$tmp/replay.out" 2>&1
}
replay_help=$("$tmp/$cli/bin/quorvane-cli" replay --help 2>&1)
if grep -q -- '--map ' <<<"$replay_help"; then
    replay_map "$tmp/$cli" "$tmp/map.svg" && grep -q '<svg' "$tmp/map.svg" ||
        fail "quorvane-cli alone draws no SVG map: $(cat "$tmp/replay.out")"
    if replay_map "$tmp/$cli" "$tmp/alone.png" || ! grep -q 'quorvane package' "$tmp/replay.out"; then
        fail "quorvane-cli alone does not send a PNG map to the quorvane package: $(cat "$tmp/replay.out")"
    fi
    module=$(cd "$tmp/${win:-none}" 2>/dev/null && find . -type f | sed 's|^\./||' |
        grep -xE "${map_module_pattern:-none}" | head -1)
    if [ -n "$module" ]; then
        # Both packages in one prefix, as apt installs them.
        "$cmake" --install "$build" --prefix "$tmp/both" --component $cli >/dev/null &&
            "$cmake" --install "$build" --prefix "$tmp/both" --component $win >/dev/null
        replay_map "$tmp/both" "$tmp/map.png" &&
            [ "$(head -c 8 "$tmp/map.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
            fail "quorvane-cli draws no PNG map through $module: $(cat "$tmp/replay.out")"
    fi
fi

# Nothing is installed outside the two packages.
install_component Unspecified
stray=$(cd "$tmp/Unspecified" 2>/dev/null && find . -type f | sed 's|^\./||')
[ -z "$stray" ] || fail "files installed in no package (give their install rule a COMPONENT): $stray"

if [ $failures -ne 0 ]; then
    echo "$failures packaging check(s) failed"
    exit 1
fi
echo "every installed file is in place"
