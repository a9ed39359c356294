#!/usr/bin/env bash
# installed_host.sh cmake|pkgconfig PREFIX EXAMPLE_SOURCE WORK
# Builds the example host against the installed prefix only and runs it headless on SQLite and PostgreSQL;
# the PDF it leaves must be the demo report.
source "$(dirname "$0")/common.sh"
kind=$1 prefix=$2 src=$3 work=$4
# A sanitized module needs its run time loaded first, so a sanitized build builds the host with the same flags.
host_flags=${ZID_HOST_FLAGS:-}
rm -rf "$work" && mkdir -p "$work"

case $kind in
    cmake)
        cmake -S "$src" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_CXX_FLAGS="$host_flags" >"$work/configure.log" \
            || { cat "$work/configure.log"; fail "configuring the example host"; }
        cmake --build "$work/build" >"$work/build.log" || { cat "$work/build.log"; fail "building the example host"; }
        host=$work/build/zid050_example_host
        ;;
    pkgconfig)
        # Only what pkg-config says: flags, libraries, where the module lies.
        export PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name zid050.pc)")
        pkg-config --atleast-version=1.0 zid050 || fail "pkg-config does not find zid050 1.0"
        module=$(pkg-config --variable=module zid050)
        [[ -f "$module" ]] || fail "pkg-config names no module file: $module"
        # shellcheck disable=SC2046,SC2086
        c++ $host_flags -std=c++17 -o "$work/host" "$src/main.cpp" -DZID050_MODULE="\"$module\"" $(pkg-config --cflags --libs zid050) \
            -Wl,-rpath,"$(pkg-config --variable=libdir zid050)" -ldl || fail "building with pkg-config"
        host=$work/host
        ;;
    *) fail "unknown kind $kind" ;;
esac

# The host never sees the source tree: nothing of it in what it was built from.
if grep -rqs -- "$(cd "$src/../.." && pwd)/module" "$work/build/CMakeCache.txt" 2>/dev/null; then
    fail "the example host was configured with the source tree"
fi

zid050=$prefix/bin/zid050
pg=$(new_pg_database "zid_install_${kind}_$$") || exit 1
urls=("sqlite:$work/sqlite-db" "$pg")
for url in "${urls[@]}"; do
    "$zid050" demo-db --db "$url" >/dev/null || fail "zid050 demo-db --db $url"
    for variant in sintetico analitico; do
        pdf=$work/report-$variant.pdf
        rm -f "$pdf"
        cat >"$work/report.ini" <<INI
[Report]
Company=1
From=01/11/2026
To=30/11/2026
Variant=$variant
Pdf=$pdf
INI
        # Amounts follow the workstation's regional settings; zid050 stands for a Brazilian one.
        env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=pt_BR.UTF-8 ZID050_REPORT_SCRIPT="$work/report.ini" "$host" "$url" 1 \
            || fail "example host on $url ($variant)"
        [[ -s "$pdf" ]] || fail "no PDF from the example host on $url ($variant)"
        "$zid050" render --db "$url" --company 1 --from 01/11/2026 --to 30/11/2026 --variant $variant \
            --pdf "$work/expected.pdf" --force >/dev/null || fail "zid050 render on $url"
        pdf_text "$pdf" >"$work/got.txt"
        pdf_text "$work/expected.pdf" >"$work/expected.txt"
        grep -q TOTAL "$work/got.txt" || fail "the PDF on $url ($variant) holds no report"
        diff -u "$work/expected.txt" "$work/got.txt" || fail "the example host's PDF differs from zid050 render's ($url, $variant)"
    done
    echo "ok: $kind host on $url"
done
