#!/usr/bin/python3
"""Encodes the tile sheet as the program carries it.

    encode-sheet.py SHEET_PNG TD_JPG

A baseline JPEG with three components and no chroma subsampling (every
component sampled 1x1). Qt's own JPEG writer subsamples chroma, and writes
one component for a grey image, so PIL does it.
"""
import sys

from PIL import Image


def main():
    sheet = Image.open(sys.argv[1]).convert("RGB")
    sheet.save(sys.argv[2], "JPEG", quality=95, subsampling=0, progressive=False, optimize=False)


if __name__ == "__main__":
    main()
