#!/usr/bin/env python3
"""Reads a palette file the way its format is published, independently of the program.

Usage: read_palette.py FORMAT FILE, FORMAT one of gpl ase soc css txt. Prints one line
"NAME<TAB>R G B" per colour, in file order (NAME is empty where the format has none),
and exits 1 with a reason on stderr when the file breaks its format.
"""
import re
import struct
import sys
import xml.etree.ElementTree as ET


def fail(reason):
    sys.stderr.write(reason + "\n")
    sys.exit(1)


def hex_colour(text):
    m = re.fullmatch(r"#([0-9a-fA-F]{6})", text)
    if not m:
        fail("not a #rrggbb colour: %r" % text)
    v = int(m.group(1), 16)
    return v >> 16, (v >> 8) & 255, v & 255


def read_gpl(data):
    lines = data.decode("utf-8").split("\n")
    if lines[0] != "GIMP Palette":
        fail("first line is not 'GIMP Palette'")
    colours = []
    for line in lines[1:]:
        if not line or line.startswith("#") or line.startswith(("Name:", "Columns:")):
            continue
        fields, _, name = line.partition("\t")
        rgb = [int(v) for v in fields.split()]
        if len(rgb) != 3 or not all(0 <= v <= 255 for v in rgb):
            fail("bad colour line %r" % line)
        colours.append((name, *rgb))
    return colours


def read_ase(data):
    if data[:4] != b"ASEF":
        fail("no ASEF signature")
    major, minor, count = struct.unpack(">HHI", data[4:12])
    if (major, minor) != (1, 0):
        fail("version %d.%d" % (major, minor))
    pos, colours = 12, []
    for _ in range(count):
        kind, length = struct.unpack(">HI", data[pos:pos + 6])
        pos += 6
        block, pos = data[pos:pos + length], pos + length
        if len(block) != length:
            fail("block runs past the end")
        if kind != 0x0001:
            continue
        (units,) = struct.unpack(">H", block[:2])
        raw = block[2:2 + 2 * units]
        if raw[-2:] != b"\0\0":
            fail("name without its closing zero")
        name = raw[:-2].decode("utf-16-be")
        rest = block[2 + 2 * units:]
        model = rest[:4]
        if model != b"RGB ":
            fail("colour model %r" % model)
        r, g, b, ctype = struct.unpack(">fffH", rest[4:18])
        if len(rest) != 18 or ctype not in (0, 1, 2):
            fail("bad colour entry")
        colours.append((name, round(r * 255), round(g * 255), round(b * 255)))
    if pos != len(data):
        fail("%d bytes after the last block" % (len(data) - pos))
    return colours


def read_soc(data):
    office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    draw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
    root = ET.fromstring(data)
    if root.tag != "{%s}color-table" % office:
        fail("root element is %s" % root.tag)
    colours = []
    for element in root:
        if element.tag != "{%s}color" % draw:
            fail("unexpected element %s" % element.tag)
        name = element.get("{%s}name" % draw)
        colours.append((name, *hex_colour(element.get("{%s}color" % draw))))
    return colours


def read_css(data):
    text = data.decode("utf-8")
    m = re.fullmatch(r"\s*:root\s*\{(.*)\}\s*", text, re.S)
    if not m:
        fail("no :root block")
    colours = []
    for declaration in filter(None, (d.strip() for d in m.group(1).split(";"))):
        prop, _, value = declaration.partition(":")
        colours.append((prop.strip(), *hex_colour(value.strip())))
    return colours


def read_txt(data):
    return [("", *hex_colour(line)) for line in data.decode("ascii").splitlines()]


readers = {"gpl": read_gpl, "ase": read_ase, "soc": read_soc, "css": read_css, "txt": read_txt}
with open(sys.argv[2], "rb") as f:
    content = f.read()
for entry in readers[sys.argv[1]](content):
    print("%s\t%d %d %d" % entry)
