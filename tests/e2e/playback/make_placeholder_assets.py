"""Stand-in pictures for a build that has none yet: the 31 label pictures
and the tile sheet, each one different, so that clicks and the title strip
can be told apart. Written with a Qt resource file listing them."""
import sys
from PIL import Image, ImageDraw

out = sys.argv[1]
GROUPS = {"R": 9, "T": 15, "D": 7}
# Label widths: 87 px (radio, television), 125 and 162 px (third group).
files = []
for letter, n in GROUPS.items():
    for k in range(1, n + 1):
        w = 87 if letter != "D" else (125 if k == 1 else 162)
        img = Image.new("RGB", (w, 17), (41, 41, 41))
        d = ImageDraw.Draw(img)
        d.text((2, 3), f"{letter}{k}", fill=(255, 255, 255))
        name = f"{letter}{k}.png"
        img.save(f"{out}/{name}")
        files.append(("labels/" + name, name))
sheet = Image.new("RGB", (848, 455), (128, 128, 128))
d = ImageDraw.Draw(sheet)
for col in range(3):
    for row in range(12):
        x, y = col * 283, row * 38
        d.rectangle([x, y, x + 281, y + 36], fill=(90 + 4 * row, 90 + 4 * row, 90 + 40 * col))
        d.text((x + 8, y + 12), f"tile {col}.{row}", fill=(255, 255, 255))
sheet.save(f"{out}/TD.jpg", quality=95)
files.append(("tiles/TD.jpg", "TD.jpg"))
with open(f"{out}/placeholder.qrc", "w") as f:
    f.write("<RCC><qresource prefix=\"/\">\n")
    for alias, name in files:
        f.write(f'  <file alias="{alias}">{name}</file>\n')
    f.write("</qresource></RCC>\n")
