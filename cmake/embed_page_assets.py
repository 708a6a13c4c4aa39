#!/usr/bin/env python3
"""Writes a C++ header holding a page's style and script, and the SHA-256 of
the script in base64 as a Content-Security-Policy names it, so that the page
allows exactly the script it carries.

    embed_page_assets.py HEADER PREFIX STYLE.css SCRIPT.js

gives PREFIX + "Style", "Script" and "ScriptHash" in namespace lx::cli. The
comment a file opens with (a .css file's first /* */ block, a .js file's
leading // lines) is for the file's readers and is left out; everything after
it, its first line end included, is embedded byte for byte. The header is
rewritten only when its text changes, so that an unchanged asset rebuilds
nothing.
"""

import base64
import hashlib
import os
import sys


def without_leading_comment(text, kind):
    if kind == "css":
        if text.startswith("/*"):
            end = text.find("*/")
            if end < 0:
                raise ValueError("the opening comment never ends")
            return text[end + 2:]
        return text
    lines = text.split("\n")
    at = 0
    while at < len(lines) and lines[at].startswith("//"):
        at += 1
    if at == 0:
        return text
    # The line end of the last comment line stays: the script begins on a
    # line of its own.
    return "\n" + "\n".join(lines[at:])


def literal(data):
    """The bytes as C++ string literals, one a line of the source; octal
    escapes never run into the character after them."""
    pieces = []
    piece = []
    for byte in data:
        if byte == 0x0A:
            piece.append("\\n")
            pieces.append('"' + "".join(piece) + '"')
            piece = []
        elif byte == 0x5C:
            piece.append("\\\\")
        elif byte == 0x22:
            piece.append('\\"')
        elif 0x20 <= byte < 0x7F and byte != 0x3F:
            piece.append(chr(byte))
        else:
            piece.append("\\%03o" % byte)
    if piece or not pieces:
        pieces.append('"' + "".join(piece) + '"')
    return "\n    ".join(pieces)


def read(path, kind):
    with open(path, "rb") as file:
        data = file.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise ValueError(f"{path} is not UTF-8: {error}") from None
    if "\r" in text:
        raise ValueError(f"{path} has carriage returns: the page's bytes must not depend on a checkout")
    return without_leading_comment(text, kind).encode("utf-8")


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    header, prefix, style_path, script_path = argv[1:]
    try:
        style = read(style_path, "css")
        script = read(script_path, "js")
    except (OSError, ValueError) as error:
        sys.stderr.write(f"embed_page_assets: {error}\n")
        return 1
    if b"</style" in style.lower() or b"</script" in script.lower():
        sys.stderr.write("embed_page_assets: an asset would end its own element\n")
        return 1
    digest = base64.b64encode(hashlib.sha256(script).digest()).decode("ascii")
    names = (os.path.basename(style_path), os.path.basename(script_path))
    text = (
        f"// Made by the build from {names[0]} and {names[1]}: change those, not this.\n"
        "#pragma once\n\n"
        "namespace lx::cli {\n\n"
        f"inline constexpr char {prefix}Style[] =\n    {literal(style)};\n\n"
        f"inline constexpr char {prefix}Script[] =\n    {literal(script)};\n\n"
        "// What the page's Content-Security-Policy allows the script by.\n"
        f'inline constexpr char {prefix}ScriptHash[] = "sha256-{digest}";\n\n'
        "}  // namespace lx::cli\n"
    )
    try:
        with open(header, "r", encoding="utf-8", newline="") as file:
            if file.read() == text:
                return 0
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(header)), exist_ok=True)
    with open(header + ".new", "w", encoding="utf-8", newline="") as file:
        file.write(text)
    os.replace(header + ".new", header)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
