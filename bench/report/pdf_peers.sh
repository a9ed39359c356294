#!/usr/bin/env bash
# The project's PDF beside its peers, for one report:
#
#   bench/report/pdf_peers.sh DBURL COMPANY FROM TO VARIANT [RUNS]
#   e.g. bench/report/pdf_peers.sh sqlite:/tmp/zid-bench-sqlite-1 1 01/01/2026 31/12/2026 analitico
#
# makes the inputs once with `zid050 render` (the PDF, the xlsx, the page records, and from these the pages'
# drawing operations, build/bin/page_ops), then runs RUNS times each (default 3) and prints min / median of
# the processor time (user + sys):
#   - the project's whole path: `zid050 render --pdf` (queries, pagination, PDF);
#   - the project's PDF writing alone, `build/bin/bench_pdf PAGES OUT.pdf`, when that program is built;
#   - ReportLab drawing the same pages (bench/report/reportlab_peer.py: drawing and save only);
#   - LibreOffice converting the report's xlsx to PDF (the soffice process tree; a fresh profile, whose first
#     run is left out since it fills the start-up cache);
# and the ratios ReportLab / project PDF writing and LibreOffice / project whole path, with the files' sizes and
# their page content sizes. The ReportLab pages' text is compared with the project's (pdftotext -layout) once.
# The peers: `./run bench-peers`.
# ZID_BUILD names another build folder (default build/).

set -euo pipefail
if (($# < 5 || $# > 6)); then
    sed -n '2,/^$/s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
DB=$1 COMPANY=$2 FROM=$3 TO=$4 VARIANT=$5 RUNS=${6:-3}
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || { echo "pdf_peers: RUNS must be a positive number: $RUNS" >&2; exit 2; }
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=${ZID_BUILD:-$HERE/../../build}/bin
PYTHON=/usr/bin/python3  # Debian's, whose python3-reportlab the peer needs
for need in "$BIN/zid050" "$BIN/page_ops"; do
    [[ -x $need ]] || { echo "pdf_peers: $need is not built" >&2; exit 1; }
done
for need in /usr/bin/time libreoffice pdftotext fc-match; do
    command -v "$need" >/dev/null || { echo "pdf_peers: $need is missing (./run bench-peers)" >&2; exit 1; }
done
"$PYTHON" -c 'import reportlab' 2>/dev/null || { echo "pdf_peers: ReportLab is missing (./run bench-peers)" >&2; exit 1; }

WORK=$(mktemp -d /tmp/zid-pdf-peers.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

RENDER=("$BIN/zid050" render --db "$DB" --company "$COMPANY" --from "$FROM" --to "$TO" --variant "$VARIANT" --force)

# Processor seconds (user + sys) of a command and of its children, from /usr/bin/time.
timed() {
    /usr/bin/time -f '%U %S %e %M' -o "$WORK/time" "$@" >/dev/null 2>"$WORK/stderr" ||
        { cat "$WORK/stderr" >&2; exit 1; }
    awk '{ printf "%.3f\n", $1 + $2 }' "$WORK/time"
}

# min and median of the numbers on standard input.
stats() {
    sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                        printf "%.3f %.3f\n", v[1], m }'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'
}

row() {
    printf '%-36s %10s %10s   %s\n' "$@"
}

echo "inputs: $VARIANT, company $COMPANY, $FROM to $TO, $DB" >&2
"${RENDER[@]}" --pdf "$WORK/project.pdf" --xlsx "$WORK/report.xlsx" --pages "$WORK/report.pages" >/dev/null
mkdir "$WORK/ops"
"$BIN/page_ops" "$WORK/report.pages" "$WORK/ops/report.ops" >/dev/null

echo "ReportLab's pages against the project's:" >&2
"$PYTHON" "$HERE/reportlab_peer.py" "$WORK/ops/report.ops" "$WORK/reportlab.pdf" --check "$WORK/project.pdf" \
    >"$WORK/check"
grep '^text\|^project content\|^reportlab content' "$WORK/check" >&2

results=()

echo "project whole path x$RUNS" >&2
for ((i = 0; i < RUNS; ++i)); do timed "${RENDER[@]}" --pdf "$WORK/whole.pdf"; done >"$WORK/whole"
whole=$(stats <"$WORK/whole"); whole_memory=$(awk '{ print $4 }' "$WORK/time")
results+=("project whole path (zid050 render)|$whole")

writing=""
if [[ -x $BIN/bench_pdf ]]; then
    echo "project PDF writing x$RUNS" >&2
    for ((i = 0; i < RUNS; ++i)); do
        "$BIN/bench_pdf" "$WORK/report.pages" "$WORK/writer.pdf" | awk '/^pdf-writing processor/ { print $3 }'
    done >"$WORK/writing"
    writing=$(stats <"$WORK/writing")
    results+=("project PDF writing (bench_pdf)|$writing")
fi

echo "ReportLab drawing x$RUNS" >&2
for ((i = 0; i < RUNS; ++i)); do
    "$PYTHON" "$HERE/reportlab_peer.py" "$WORK/ops/report.ops" "$WORK/reportlab.pdf" >"$WORK/reportlab"
    awk '/^reportlab drawing/ { print $4 }' "$WORK/reportlab"
done >"$WORK/drawing"
drawing=$(stats <"$WORK/drawing")
results+=("ReportLab drawing|$drawing")

echo "LibreOffice conversion 1+$RUNS" >&2
convert() {
    timed libreoffice "-env:UserInstallation=file://$WORK/lo-profile" --headless --convert-to pdf \
        --outdir "$WORK/lo" "$WORK/report.xlsx"
}
convert >/dev/null  # fills the fresh profile: left out
for ((i = 0; i < RUNS; ++i)); do convert; done >"$WORK/libreoffice"
libreoffice=$(stats <"$WORK/libreoffice")
results+=("LibreOffice conversion|$libreoffice")

echo
echo "$VARIANT, company $COMPANY, $FROM to $TO: processor seconds (user + sys), $RUNS runs"
row "" min median ""
for r in "${results[@]}"; do
    read -r lo med <<<"${r#*|}"
    row "${r%%|*}" "$lo" "$med" ""
done
echo
echo "files: project $(stat -c %s "$WORK/project.pdf") bytes, ReportLab $(stat -c %s "$WORK/reportlab.pdf") bytes," \
    "LibreOffice $(stat -c %s "$WORK/lo/report.pdf") bytes"
echo "page content (uncompressed): project $(awk '/^project content/ { print $3 }' "$WORK/check") bytes," \
    "ReportLab $(awk '/^reportlab content/ { print $3 }' "$WORK/check") bytes"
if [[ -n $writing ]]; then
    content=$("$PYTHON" "$HERE/reportlab_peer.py" --content "$WORK/writer.pdf" 2>/dev/null | awk '{ print $2 }') || true
    echo "bench_pdf's file: $(stat -c %s "$WORK/writer.pdf") bytes, page content ${content:+$content bytes}${content:-not read}"
fi
echo "peak memory: project whole path $whole_memory KiB," \
    "ReportLab $(awk '/^reportlab peak-memory/ { print $3 }' "$WORK/reportlab") KiB (operations read included)"
echo "text of ReportLab's pages against the project's: $(grep '^text lines' "$WORK/check" | cut -d' ' -f2-);" \
    "$(grep '^text words' "$WORK/check" | cut -d' ' -f2-)"
echo
read -r d_lo d_med <<<"$drawing"
read -r p_lo p_med <<<"$whole"
read -r l_lo l_med <<<"$libreoffice"
if [[ -n $writing ]]; then
    read -r w_lo w_med <<<"$writing"
    row "ReportLab / project PDF writing" "$(ratio "$d_lo" "$w_lo")" "$(ratio "$d_med" "$w_med")" "(aim: 2 or more)"
else
    echo "ReportLab / project PDF writing: not measured (build/bin/bench_pdf is not built)"
fi
row "LibreOffice / project whole path" "$(ratio "$l_lo" "$p_lo")" "$(ratio "$l_med" "$p_med")" "(aim: 10 or more)"
