"""Comic pages and CBZs for the benches that run the whole program
(bench/open_to_first_page, bench/page_burst).

A page is drawn as a binary PPM and compressed with Debian's cjpeg: white
margins, three rows of panels of shaded noise with dark frames, so that its
JPEG is about the size of a scanned page (1600 x 2400 at quality 85: about
0.7 MiB; 4000 x 6000 at quality 90: about 6 MiB). A page may carry a flat
band of a colour of its own in the middle of its upper part, by which a
screen poller tells which page is on the screen; the band covers a small
share of the page, so that the page stays about as large.
"""

import colorsys
import os
import random
import subprocess
import zipfile

MARGIN, GUTTER = 60, 40
# The band's place: from the top margin down to this share of the page's
# height, across the middle half of its width.
BAND_BOTTOM_FRACTION = 0.16


def band_colour(number):
    """The band colour of page `number`: saturated hues a golden angle apart,
    in two brightnesses, so that neighbouring pages differ most, and none is
    near the white, grey or black of the window around the page."""
    hue = (number * 0.381966) % 1.0
    value = 0.95 if number % 2 == 0 else 0.7
    red, green, blue = colorsys.hsv_to_rgb(hue, 0.85, value)
    return (round(red * 255), round(green * 255), round(blue * 255))


def drawn_page(number, width, height, band=None):
    """A binary PPM of a comic-like page; `band` an (r, g, b) colour drawn
    flat over the middle of the page's upper part."""
    rng = random.Random(number)
    row_bytes = width * 3
    noise = bytes(rng.randrange(256) for _ in range(row_bytes * 2))
    white = b"\xff" * row_bytes
    frame = b"\x10" * 3

    def shade_table(base, spread):
        return bytes(min(255, base + value * spread // 256) for value in range(256))

    # Three rows of panels; each row its own split and its own shade.
    panel_rows = []
    top = MARGIN
    panel_height = (height - 2 * MARGIN - 2 * GUTTER) // 3
    for _ in range(3):
        split = rng.randrange(500, 1100)
        tables = [shade_table(rng.randrange(40, 160), rng.randrange(24, 48)),
                  shade_table(rng.randrange(40, 160), rng.randrange(24, 48))]
        panel_rows.append((top, top + panel_height, split, tables))
        top += panel_height + GUTTER

    band_bottom = MARGIN
    band_left, band_right = width // 4, width - width // 4
    band_run = b""
    if band is not None:
        band_bottom = int(height * BAND_BOTTOM_FRACTION)
        band_run = bytes(band) * (band_right - band_left)

    out = bytearray(b"P6\n%d %d\n255\n" % (width, height))
    for y in range(height):
        row = None
        for (y0, y1, split, tables) in panel_rows:
            if y0 <= y < y1:
                start = (y * 7919 + (y // 16) * 131) % row_bytes
                texture = noise[start:start + row_bytes]
                if y in (y0, y0 + 1, y1 - 2, y1 - 1):
                    row = (white[:MARGIN * 3] + frame * (width - 2 * MARGIN)
                           + white[:MARGIN * 3])
                else:
                    left = texture[MARGIN * 3:split * 3].translate(tables[0])
                    right = texture[(split + GUTTER) * 3:(width - MARGIN) * 3].translate(tables[1])
                    row = (white[:MARGIN * 3] + frame + left[3:-3] + frame
                           + white[:GUTTER * 3] + frame + right[3:-3] + frame
                           + white[:MARGIN * 3])
                break
        if row is None:
            row = white
        if MARGIN <= y < band_bottom:
            row = row[:band_left * 3] + band_run + row[band_right * 3:]
        out += row
    return bytes(out)


def write_jpeg(path, ppm, quality):
    """`ppm` as a JPEG at `path`, written under a temporary name first so
    that an interrupted run leaves no half page behind."""
    with open(path + ".tmp", "wb") as target:
        subprocess.run(["cjpeg", "-quality", str(quality), "-optimize"], input=ppm,
                       stdout=target, check=True)
    os.replace(path + ".tmp", path)


def write_cbz(path, entries):
    """A stored (uncompressed) CBZ of `entries`, (name, JPEG bytes) pairs in
    page order, written under a temporary name first."""
    with zipfile.ZipFile(path + ".tmp", "w", zipfile.ZIP_STORED) as archive:
        for name, data in entries:
            archive.writestr(name, data)
    os.replace(path + ".tmp", path)
