#!/usr/bin/env python3
"""Generates src/unifont16.inc, the label cards' glyphs from GNU Unifont
(Debian's unifont package ships them as unifont.hex, and the combining
marks' offsets as plane00-combining.txt) for every script the misc-fixed
7x13 font lacks. Unifont is free under the SIL Open Font License 1.1 (as
well as the GNU GPL 2+ with the font embedding exception);
windows/font-notices.txt is the notice the release carries.

    apt-get install unifont fonts-unifont python3-fonttools
    python3 scripts/make_unifont.py > src/unifont16.inc

(or, without installing the fonts, give their places: make_unifont.py
FOLDER UPPER, FOLDER holding unifont.hex and plane00-combining.txt, UPPER
being unifont_upper.otf)

Taken, each glyph 16 rows high and 8 or 16 columns wide as Unifont draws
it:
- Chinese, Japanese and Korean, double width only: CJK Symbols and
  Punctuation, Hiragana, Katakana, Hangul Compatibility Jamo, CJK Unified
  Ideographs, Hangul Syllables, the fullwidth forms;
- Combining Diacritical Marks, Hebrew, Arabic, Thai, Latin Extended
  Additional (Vietnamese), Greek Extended, Superscripts and Subscripts,
  the Hebrew and Arabic presentation forms (Arabic letters in their joined
  shapes); Arrows, Miscellaneous Technical, Geometric Shapes,
  Miscellaneous Symbols, Dingbats, Miscellaneous Symbols and Arrows (the
  stars, hearts, suits, weather and sports signs);
- emoji, double width only, from the glyphs of the planes above the first
  (Debian ships them only in unifont_upper.otf, whose outlines are squares
  of 4 units a pixel on a 16-pixel grid, read back into bitmaps here):
  Miscellaneous Symbols and Pictographs, Emoticons, Transport and Map
  Symbols, Supplemental Symbols and Pictographs.

A row is one byte (8 columns) or two, the high bit the leftmost column.
Glyphs with consecutive code points of one width form a run. A combining
mark (drawn over the letter before it: Unifont gives it a negative
offset) is listed in combiningMarks.
"""
import os
import sys

FOLDER = "/usr/share/unifont"
UPPER = "/usr/share/fonts/opentype/unifont/unifont_upper.otf"
EMOJI = [(0x1F300, 0x1F5FF), (0x1F600, 0x1F64F), (0x1F680, 0x1F6FF), (0x1F900, 0x1F9FF)]
WIDE_ONLY = [(0x3000, 0x303F), (0x3040, 0x309F), (0x30A0, 0x30FF), (0x3130, 0x318F),
             (0x4E00, 0x9FFF), (0xAC00, 0xD7A3), (0xFF01, 0xFF60), (0xFFE0, 0xFFE6)]
ANY_WIDTH = [(0x0300, 0x036F), (0x0590, 0x05FF), (0x0600, 0x06FF), (0x0E00, 0x0E7F),
             (0x1E00, 0x1EFF), (0x1F00, 0x1FFF), (0x2070, 0x209F), (0xFB1D, 0xFB4F),
             (0xFB50, 0xFDFF), (0xFE70, 0xFEFF),
             (0x2190, 0x21FF), (0x2300, 0x23FF), (0x25A0, 0x25FF), (0x2600, 0x26FF), (0x2700, 0x27BF),
             (0x2B00, 0x2BFF)]


def within(code, blocks):
    return any(first <= code <= last for first, last in blocks)


def upper_glyphs(path):
    """The double-width glyphs of EMOJI in the font at `path`, as 32 bytes
    each: every pixel whose centre the outlines enclose (non-zero winding)
    is inked."""
    from fontTools.pens.recordingPen import RecordingPen
    from fontTools.ttLib import TTFont
    font = TTFont(path)
    if font["head"].unitsPerEm != 64 or font["hhea"].ascent != 56:
        sys.exit(f"{path} is not laid out on Unifont's 16-pixel grid")
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for code, name in font.getBestCmap().items():
        if not within(code, EMOJI) or glyph_set[name].width != 64:
            continue
        pen = RecordingPen()
        glyph_set[name].draw(pen)
        edges = []
        start = point = None
        for operator, points in pen.value:
            if operator == "moveTo":
                start = point = points[0]
            elif operator == "lineTo":
                edges.append((point, points[0]))
                point = points[0]
            elif operator in ("closePath", "endPath"):
                if point != start:
                    edges.append((point, start))
                point = start
            else:
                sys.exit(f"{path}: U+{code:X} has a curve")
        rows = []
        for row in range(16):
            y = 56 - row * 4 - 2
            bits = 0
            for column in range(16):
                x = column * 4 + 2
                winding = 0
                for (x0, y0), (x1, y1) in edges:
                    if (y0 <= y) != (y1 <= y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                        winding += 1 if y1 > y0 else -1
                if winding:
                    bits |= 0x8000 >> column
            rows.append(bits.to_bytes(2, "big"))
        glyphs[code] = (16, b"".join(rows))
    return glyphs


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else FOLDER
    upper = sys.argv[2] if len(sys.argv) > 2 else UPPER
    glyphs = upper_glyphs(upper)
    with open(os.path.join(folder, "unifont.hex"), encoding="ascii") as hex_file:
        for line in hex_file:
            code, _, bits = line.strip().partition(":")
            code = int(code, 16)
            wide = len(bits) == 64
            if (within(code, WIDE_ONLY) and wide) or (within(code, ANY_WIDTH) and len(bits) in (32, 64)):
                glyphs[code] = (16 if wide else 8, bytes.fromhex(bits))
    combining = set()
    with open(os.path.join(folder, "plane00-combining.txt"), encoding="ascii") as offsets:
        for line in offsets:
            code, _, offset = line.strip().partition(":")
            if code and int(offset) < 0 and int(code, 16) in glyphs:
                combining.add(int(code, 16))
    for needed in (0x6771, 0xD55C, 0x05D0, 0x0645, 0x0E01, 0x1ED9, 0x2082, 0xFEE3, 0x1F600, 0x2192, 0x2605, 0x2665, 0x26BD, 0x2764):
        if needed not in glyphs:
            sys.exit(f"{folder} lacks U+{needed:04X}")
    codes = sorted(glyphs)
    runs = []
    offset = 0
    for code in codes:
        width, bitmap = glyphs[code]
        if runs and runs[-1][1] == code - 1 and runs[-1][3] == width:
            runs[-1][1] = code
        else:
            runs.append([code, code, offset, width])
        offset += len(bitmap)
    print("// Generated by scripts/make_unifont.py from GNU Unifont's glyphs")
    print("// (SIL Open Font License 1.1; see windows/font-notices.txt).")
    print("// Runs of consecutive code points of one width: first, last, offset of")
    print("// the first glyph's bytes, width (8 or 16 columns); then each glyph's 16")
    print("// rows, a byte a row for 8 columns, two for 16; then the combining marks.")
    print("constexpr UnifontRun unifontRuns[] = {")
    for first, last, start, width in runs:
        print(f"    {{0x{first:04X}, 0x{last:04X}, {start}, {width}}},")
    print("};")
    print(f"constexpr std::size_t unifontBytes = {offset};")
    print("constexpr char unifontBitmaps[] =")
    for code in codes:
        print('    "' + "".join(f"\\x{b:02X}" for b in glyphs[code][1]) + f'"  // U+{code:04X}')
    print("    ;")
    print("constexpr char32_t combiningMarks[] = {")
    for code in sorted(combining):
        print(f"    0x{code:04X},")
    print("};")


if __name__ == "__main__":
    main()
