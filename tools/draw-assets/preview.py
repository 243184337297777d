#!/usr/bin/python3
"""Enlarged views of the drawn pictures, for looking at them.

    preview.py ASSETS_DIR OUT_PREFIX [SCALE]

writes OUT_PREFIX-labels.png (every label, its box's right edge marked in red),
OUT_PREFIX-sheet-1.png .. -3.png (the sheet's columns) and OUT_PREFIX-icon.png.
"""
import sys
from pathlib import Path

from PIL import Image, ImageDraw

BOXES = {
    "R": [39, 39, 31, 31, 23, 31, 63, 55, 31],
    "T": [47, 39, 39, 55, 55, 47, 63, 55, 71, 71, 71, 55, 55, 55, 55],
    "D": [125, 151, 151, 151, 111, 111, 111],
}


def enlarge(image, scale):
    return image.resize((image.width * scale, image.height * scale), Image.NEAREST)


def main():
    assets = Path(sys.argv[1])
    prefix = sys.argv[2]
    scale = int(sys.argv[3]) if len(sys.argv) > 3 else 4

    names = [f"{g}{i + 1}" for g in "RTD" for i in range(len(BOXES[g]))]
    per_column = 16
    cell_w, cell_h = 164, 19
    labels = Image.new("RGB", (2 * cell_w * scale, per_column * cell_h * scale), "white")
    for n, name in enumerate(names):
        label = enlarge(Image.open(assets / "labels" / f"{name}.png").convert("RGB"), scale)
        x, y = (n // per_column) * cell_w * scale, (n % per_column) * cell_h * scale
        labels.paste(label, (x, y))
        box = BOXES[name[0]][int(name[1:]) - 1]
        ImageDraw.Draw(labels).line([(x + box * scale, y), (x + box * scale, y + 17 * scale - 1)], fill="red")
    labels.save(f"{prefix}-labels.png")

    sheet = Image.open(assets / "tiles" / "TD.jpg").convert("RGB")
    for c in range(3):
        column = sheet.crop((283 * c, 0, 283 * c + 282, sheet.height))
        enlarge(column, 2).save(f"{prefix}-sheet-{c + 1}.png")

    # Top row: the PNGs; below them the nine images of the icon file, as stored.
    ico = Image.open(assets / "icon" / "tolmek.ico")
    frames = [ico.ico.frame(i).convert("RGBA") for i in range(len(ico.ico.entry))]
    icon = Image.new("RGBA", (4 * 58 * scale, 4 * 52 * scale), (255, 255, 255, 255))
    for n, size in enumerate((16, 32, 48)):
        png = Image.open(assets / "icon" / f"tolmek-{size}.png").convert("RGBA")
        icon.alpha_composite(enlarge(png, scale), (n * 58 * scale, 0))
    for n, frame in enumerate(frames):
        icon.alpha_composite(enlarge(frame, scale), ((n % 3) * 58 * scale, (1 + n // 3) * 52 * scale))
    icon.save(f"{prefix}-icon.png")


if __name__ == "__main__":
    main()
