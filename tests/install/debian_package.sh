#!/usr/bin/env bash
# debian_package.sh BUILD WORK
# Makes the Debian package, unpacks it into a scratch root and runs its zid050 there: demo-db and render.
source "$(dirname "$0")/common.sh"
build=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log") \
    || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/out/zid050_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6sql6-sqlite libqt6sql6-psql libqt6widgets6 fonts-liberation; do
    [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
done
dpkg-deb -x "$deb" "$work/root"
root=$work/root
for f in usr/bin/zid050 usr/include/zid050/zid050.h usr/include/zid050/zid050_db.h \
         usr/lib/cmake/ZID050/ZID050Config.cmake usr/lib/pkgconfig/zid050.pc; do
    [[ -e "$root/$f" ]] || fail "the package lacks /$f"
done
soname=$(objdump -p "$root"/usr/lib/libzid050.so.1 | awk '/SONAME/ {print $2}')
[[ $soname == libzid050.so.1 ]] || fail "SONAME is '$soname'"

"$root/usr/bin/zid050" demo-db --db "sqlite:$work/db" >/dev/null || fail "the packaged zid050 demo-db"
"$root/usr/bin/zid050" render --db "sqlite:$work/db" --company 1 --from 01/11/2026 --to 30/11/2026 \
    --variant sintetico --pdf "$work/report.pdf" >/dev/null || fail "the packaged zid050 render"
pdf_text "$work/report.pdf" | grep -q TOTAL || fail "the packaged zid050 rendered no report"
echo "ok: $(basename "$deb")"
