#!/usr/bin/env python3
"""Prints the paragraphs of an HWPML2X document with their inline formatting as
plain-text markup, so a formatted translation can be compared before and after:

  **bold**  _italic_  __underline__  ~~strike~~  {#rrggbb:coloured}  ^{super}
  _{sub}  [link text](target)  ==marker pen==

Usage: show-formatting.py FILE.hml
"""
import sys
import xml.etree.ElementTree as ET


def shape_marks(shape):
    marks = []
    if shape.find("BOLD") is not None:
        marks.append(("**", "**"))
    if shape.find("ITALIC") is not None:
        marks.append(("_", "_"))
    if shape.find("UNDERLINE") is not None:
        marks.append(("__", "__"))
    if shape.find("STRIKEOUT") is not None:
        marks.append(("~~", "~~"))
    if shape.find("SUPERSCRIPT") is not None:
        marks.append(("^{", "}"))
    if shape.find("SUBSCRIPT") is not None:
        marks.append(("_{", "}"))
    colour = int(shape.get("TextColor", "0"))
    if colour not in (0, 0xFFFFFFFF):
        # The document stores colours as 0x00BBGGRR.
        rgb = "#%02x%02x%02x" % (colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)
        marks.append(("{" + rgb + ":", "}"))
    return marks


def wrap(text, marks):
    for opening, closing in marks:
        text = opening + text + closing
    return text


def paragraph_text(p, shapes):
    out = []
    link = None
    link_text = []
    for run in p.findall("TEXT"):
        marks = shapes.get(run.get("CharShape", "0"), [])
        for node in run:
            if node.tag == "FIELDBEGIN" and node.get("Type") == "Hyperlink":
                link = node.get("Command", "").split(";")[0].replace("\\:", ":")
                link_text = []
            elif node.tag == "FIELDEND" and link is not None:
                out.append("[" + "".join(link_text) + "](" + link + ")")
                link = None
            elif node.tag == "CHAR":
                pieces = [node.text or ""]
                for child in node:
                    pieces.append("==" if child.tag in ("MARKPENBEGIN", "MARKPENEND") else "")
                    pieces.append(child.tail or "")
                text = "".join(pieces)
                text = wrap(text, [] if link is not None else marks)
                (link_text if link is not None else out).append(text)
    return "".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = ET.parse(sys.argv[1]).getroot()
    shapes = {s.get("Id"): shape_marks(s) for s in root.iter("CHARSHAPE")}
    for p in root.iter("P"):
        text = paragraph_text(p, shapes)
        if text.strip():
            print("  " + text)


if __name__ == "__main__":
    main()
