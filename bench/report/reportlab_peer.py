#!/usr/bin/python3
"""ReportLab drawing the pages of a report, beside the project's PDF writer.

    bench/report/reportlab_peer.py OPS OUT.pdf [--check PROJECT.pdf]
    bench/report/reportlab_peer.py --content FILE.pdf

OPS is what build/bin/page_ops wrote from the report's page records (its format is in page_ops.cpp). The pages
are drawn with ReportLab's canvas as its users write them: the TrueType files fontconfig picks for each family
and style registered (embedded as subsets), page compression as ReportLab's default. Only the drawing and the
save are timed (fonts loaded, pages drawn, file written), by processor time and wall clock; reading OPS and
asking fontconfig for the files are not. Prints, one figure a line:

    reportlab drawing processor SECONDS wall SECONDS
    reportlab file BYTES
    reportlab peak-memory KIB        of the whole process, the operations read included
    reportlab content BYTES          the page content streams, uncompressed

--check PROJECT.pdf compares the text of both files as `pdftotext -layout` lays it out, page by page: the
words of each line, the lines in order; and gives the project's page content size beside ReportLab's.
--content prints the page content size of any PDF without object streams, as "content BYTES".
Debian's python3-reportlab (`./run bench-peers`); run with /usr/bin/python3, whose packages those are.
"""

import base64
import difflib
import re
import resource
import subprocess
import sys
import time
import zlib
from pathlib import Path

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas


def colour(text):
    """#rrggbb or #aarrggbb as (r, g, b, alpha) in 0..1."""
    v = int(text[1:], 16)
    a = (v >> 24) & 0xFF if len(text) == 9 else 255
    return ((v >> 16) & 0xFF) / 255, ((v >> 8) & 0xFF) / 255, (v & 0xFF) / 255, a / 255


def unescape(text):
    if "\\" not in text:
        return text
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)


def font_file(family, bold, italic):
    pattern = family + (":bold" if bold else "") + (":italic" if italic else "")
    out = subprocess.run(["fc-match", "-f", "%{file}", pattern], capture_output=True, text=True, check=True)
    if not out.stdout:
        sys.exit(f"reportlab_peer: fontconfig has no file for {pattern}")
    return out.stdout


def read_ops(path):
    """The page size, the fonts (id -> file, points, underline) and the pages as lists of operations."""
    folder = Path(path).parent
    size, fonts, pages = None, {}, []
    with open(path, encoding="utf-8", newline="\n") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            kind = fields[0]
            if kind == "text":
                clip = None if fields[5] == "-" else tuple(float(v) for v in fields[5].split(","))
                pages[-1].append(("text", int(fields[1]), colour(fields[2]), float(fields[3]), float(fields[4]),
                                  clip, unescape(fields[6])))
            elif kind == "box":
                fill = None if fields[5] == "-" else colour(fields[5])
                pages[-1].append(("box", *map(float, fields[1:5]), fill, float(fields[6]), colour(fields[7])))
            elif kind == "line":
                pages[-1].append(("line", *map(float, fields[1:6]), colour(fields[6])))
            elif kind == "image":
                pages[-1].append(("image", *map(float, fields[1:5]), str(folder / fields[5])))
            elif kind == "font":
                fid, family, points, bold, italic, underline = fields[1:7]
                fonts[int(fid)] = (font_file(unescape(family), bold == "1", italic == "1"), float(points),
                                   underline == "1")
            elif kind == "page":
                pages.append([])
            elif kind == "size":
                size = (float(fields[1]), float(fields[2]))
            else:
                sys.exit(f"reportlab_peer: unknown operation {kind!r} in {path}")
    if size is None:
        sys.exit(f"reportlab_peer: {path} has no page size")
    return size, fonts, pages


def draw(out, size, fonts, pages):
    # One registered face per file; the font ids of the operations name a face and a size.
    faces = {}
    for file, _, _ in fonts.values():
        if file not in faces:
            faces[file] = f"F{len(faces)}"
            pdfmetrics.registerFont(TTFont(faces[file], file))
    font = {fid: (faces[file], points, underline) for fid, (file, points, underline) in fonts.items()}

    c = canvas.Canvas(out, pagesize=size)
    for n, ops in enumerate(pages):
        if n:
            c.showPage()
        current_font, fill = None, None  # what the canvas holds on this page
        for op in ops:
            kind = op[0]
            if kind == "text":
                _, fid, rgba, x, y, clip, text = op
                if fid != current_font:
                    name, points, underline = font[fid]
                    c.setFont(name, points)
                    current_font = fid
                if rgba != fill:
                    c.setFillColorRGB(*rgba[:3], alpha=rgba[3])
                    fill = rgba
                if clip:
                    c.saveState()
                    path = c.beginPath()
                    path.rect(*clip)
                    c.clipPath(path, stroke=0, fill=0)
                c.drawString(x, y, text)
                if underline:
                    face = pdfmetrics.getFont(name).face
                    em = points / face.unitsPerEm
                    c.setStrokeColorRGB(*rgba[:3], alpha=rgba[3])
                    c.setLineWidth(max(face.underlineThickness * em, 0.1))
                    uy = y + face.underlinePosition * em
                    c.line(x, uy, x + pdfmetrics.stringWidth(text, name, points), uy)
                if clip:
                    c.restoreState()
            elif kind == "box":
                _, x, y, w, h, box_fill, weight, stroke = op
                if box_fill is not None and box_fill != fill:
                    c.setFillColorRGB(*box_fill[:3], alpha=box_fill[3])
                    fill = box_fill
                if weight > 0:
                    # The outline lies inside the frame.
                    c.setLineWidth(weight)
                    c.setStrokeColorRGB(*stroke[:3], alpha=stroke[3])
                    c.rect(x + weight / 2, y + weight / 2, w - weight, h - weight, stroke=1,
                           fill=int(box_fill is not None))
                else:
                    c.rect(x, y, w, h, stroke=0, fill=1)
            elif kind == "line":
                _, x1, y1, x2, y2, weight, stroke = op
                c.setLineWidth(weight)
                c.setStrokeColorRGB(*stroke[:3], alpha=stroke[3])
                c.line(x1, y1, x2, y2)
            else:
                _, x, y, w, h, file = op
                c.drawImage(file, x, y, w, h, mask="auto")
    c.showPage()
    c.save()


def objects(pdf):
    """Offsets of the objects of a PDF without object streams (both writers compared here write none)."""
    return {int(m.group(1)): m.end() for m in re.finditer(rb"(?<![0-9])(\d+) 0 obj\b", pdf)}


def content_size(path):
    """The total of the page content streams, uncompressed."""
    pdf = Path(path).read_bytes()
    where = objects(pdf)
    refs = set()
    for m in re.finditer(rb"/Contents\s*(\[[^\]]*\]|\d+ 0 R)", pdf):
        refs.update(int(r) for r in re.findall(rb"(\d+) 0 R", m.group(1)))
    if not refs:
        sys.exit(f"reportlab_peer: {path}: no page content streams found")
    total = 0
    for ref in refs:
        start = where[ref]
        head = pdf[start:pdf.index(b"stream", start)]
        length = re.search(rb"/Length\s+(\d+)(\s+0\s+R)?", head)
        n = int(length.group(1))
        if length.group(2):  # an indirect length
            n = int(re.match(rb"\s*(\d+)", pdf[where[n]:]).group(1))
        body = pdf.index(b"stream", start) + len(b"stream")
        body += 2 if pdf[body:body + 2] == b"\r\n" else 1
        data = pdf[body:body + n]
        # The filters in the order they apply: ReportLab writes ASCII85 over Flate.
        for name in re.findall(rb"/(ASCII85Decode|FlateDecode|\w+Decode)", head):
            if name == b"ASCII85Decode":
                data = base64.a85decode(data.strip().removesuffix(b"~>"))
            elif name == b"FlateDecode":
                data = zlib.decompress(data)
            else:
                sys.exit(f"reportlab_peer: {path}: a page content stream with the filter {name.decode()}")
        total += len(data)
    return total


def page_lines(path):
    """Each page's lines as pdftotext -layout sets them, a line as its words; blank lines left out."""
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return [[tuple(line.split()) for line in page.splitlines() if line.strip()] for page in pages]


def check(ours, project):
    a, b = page_lines(ours), page_lines(project)
    same_lines = lines = same_words = words = 0
    shown = 0
    for n in range(max(len(a), len(b))):
        pa = a[n] if n < len(a) else []
        pb = b[n] if n < len(b) else []
        lines += len(pb)
        words += sum(len(line) for line in pb)
        for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, pa, pb, autojunk=False).get_opcodes():
            if tag == "equal":
                same_lines += i2 - i1
                same_words += sum(len(line) for line in pb[j1:j2])
                continue
            # Words of changed lines that still match, in order.
            wa = [w for line in pa[i1:i2] for w in line]
            wb = [w for line in pb[j1:j2] for w in line]
            same_words += sum(block.size for block in difflib.SequenceMatcher(None, wa, wb, autojunk=False)
                              .get_matching_blocks())
            if shown < 5:
                shown += 1
                print(f"  page {n + 1}: reportlab {[' '.join(l) for l in pa[i1:i2]][:3]}", file=sys.stderr)
                print(f"  page {n + 1}: project   {[' '.join(l) for l in pb[j1:j2]][:3]}", file=sys.stderr)
    print(f"text pages reportlab {len(a)} project {len(b)}")
    print(f"text lines-same {same_lines} of {lines} ({100 * same_lines / max(lines, 1):.2f} %)")
    print(f"text words-same {same_words} of {words} ({100 * same_words / max(words, 1):.2f} %)")
    print(f"project content {content_size(project)}")


def main():
    args = sys.argv[1:]
    if args[:1] == ["--content"] and len(args) == 2:
        print(f"content {content_size(args[1])}")
        return
    project = None
    if "--check" in args:
        i = args.index("--check")
        if i + 1 >= len(args):
            sys.exit(__doc__)
        project = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    ops, out = args
    size, fonts, pages = read_ops(ops)

    cpu, wall = time.process_time(), time.perf_counter()
    draw(out, size, fonts, pages)
    cpu, wall = time.process_time() - cpu, time.perf_counter() - wall

    print(f"reportlab drawing processor {cpu:.3f} wall {wall:.3f}")
    print(f"reportlab file {Path(out).stat().st_size}")
    print(f"reportlab peak-memory {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}")
    print(f"reportlab content {content_size(out)}")
    if project:
        check(out, project)


if __name__ == "__main__":
    main()
