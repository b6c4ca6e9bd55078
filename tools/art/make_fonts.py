#!/usr/bin/python3
"""Derives the game's typeface, Vantora Sans, from DejaVu Sans.

Amounts in the Corvinel skin are written with the grave accent (U+0060) as the currency symbol; the
skin's font draws that character as the rupee sign (U+20B9) so that "`200" reads as a price. Nothing
else changes. The Bitstream Vera licence lets modified fonts be shipped under another name, so the
family is renamed.

    sudo apt-get install python3-fonttools fonts-dejavu-core
    /usr/bin/python3 tools/art/make_fonts.py [DEJAVU_DIR]
"""

import pathlib
import sys

from fontTools.ttLib import TTFont

GRAVE = 0x60
CURRENCY = 0x20B9
FAMILY = "Vantora Sans"
# Source file, output file, style name.
FACES = [
    ("DejaVuSans.ttf", "VantoraSans.ttf", "Book"),
    ("DejaVuSans-Bold.ttf", "VantoraSans-Bold.ttf", "Bold"),
]
# Name records that carry the family: family, unique id, full name, PostScript name, typographic family.
RENAMED = {
    1: lambda style: FAMILY,
    3: lambda style: f"{FAMILY} {style}: derived from DejaVu Sans",
    4: lambda style: f"{FAMILY} {style}" if style != "Book" else FAMILY,
    6: lambda style: f"VantoraSans-{style}",
    16: lambda style: FAMILY,
}


def derive(source: pathlib.Path, target: pathlib.Path, style: str) -> None:
    # The modified date stays as it was, so that a re-run writes the same bytes.
    font = TTFont(source, recalcTimestamp=False)
    currency_glyph = font.getBestCmap().get(CURRENCY)
    if currency_glyph is None:
        sys.exit(f"{source} has no glyph for U+{CURRENCY:04X}")
    for table in font["cmap"].tables:
        if table.isUnicode() and GRAVE in table.cmap:
            table.cmap[GRAVE] = currency_glyph
    for record in list(font["name"].names):
        if record.nameID in RENAMED:
            record.string = RENAMED[record.nameID](style)
    font.save(target)
    print(f"wrote {target}")


def main() -> None:
    source_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/truetype/dejavu")
    out_dir = pathlib.Path(__file__).resolve().parents[2] / "data" / "fonts"
    for source, target, style in FACES:
        derive(source_dir / source, out_dir / target, style)


if __name__ == "__main__":
    main()
