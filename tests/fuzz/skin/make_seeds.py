#!/usr/bin/python3
"""Writes the seeds of fuzz-skin: two manifests (first byte 1) and one
whole skin file (first byte 0)."""
import io
import json
import pathlib
import struct
import zipfile
import zlib

here = pathlib.Path(__file__).parent
out = here / "seeds"
out.mkdir(exist_ok=True)


def png(width, height, rgba=(0, 128, 128, 255)):
    raw = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# The shipped skin's manifest, its images renamed to the two the fuzzer provides.
tolmek = json.loads((here / "../../../skins/tolmek/skin.json").read_text())
def rename(node):
    if isinstance(node, dict):
        return {k: ([4, 4, 4, 4] if k == "slices" else "a.png" if k == "image" else rename(v))
                for k, v in node.items()}
    if isinstance(node, list):
        return [rename(v) for v in node]
    return node


text = json.dumps(rename(tolmek), indent=1)
(out / "manifest-tolmek").write_bytes(b"\x01" + text.encode())

small = {
    "format": 1,
    "kinds": {"button": "B"},
    "objects": {
        "W": {"type": "window", "frame": {"margins": [2, 10, 2, 2], "color": "#102030",
              "caption": {"place": {"left": 2, "right": 2, "top": 0, "height": 10}}}},
        "B": {"type": "button", "normal": {"image": "a.png", "slices": [4, 4, 4, 4]},
              "layers": [{"name": "s", "image": "strip.png", "frames": 3}],
              "animations": {"Run": {"tracks": [{"layer": "s", "frame": [0, 2], "duration": 300}]}}},
    },
}
(out / "manifest-small").write_bytes(b"\x01" + json.dumps(small).encode())

buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
    for name, data in [("skin.json", json.dumps(small)), ("a.png", png(8, 8)), ("strip.png", png(12, 4))]:
        z.writestr(zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0)), data)
(out / "archive-small").write_bytes(b"\x00" + buffer.getvalue())
