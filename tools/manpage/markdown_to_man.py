#!/usr/bin/env python3
"""Writes the lximport(1) manual page from docs/cli.md, so that the manual and
the document are one source and cannot drift apart.

    markdown_to_man.py DOCUMENT VERSION OUTPUT

The document's first heading is the title; its first indented block is the
synopsis and the paragraphs before that block the description; each "##"
section becomes a manual section and each "###" a subsection. The document
uses a small part of Markdown: paragraphs, "- " lists, indented blocks,
tables, and `code` spans, which the manual shows in bold.
"""
import re
import sys


def escape(text):
    """Text for roff: backslashes, hyphens of options, and no control line."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return text


def inline(text):
    """A paragraph's text with its `code` spans in bold."""
    parts = re.split(r"`([^`]*)`", text)
    out = []
    for i, part in enumerate(parts):
        out.append("\\fB" + escape(part) + "\\fR" if i % 2 else escape(part))
    line = "".join(out)
    # A line that starts with a period or an apostrophe would be a request.
    return "\\&" + line if line[:1] in (".", "'") else line


def literal(line):
    text = escape(line)
    return "\\&" + text if text[:1] in (".", "'") else text


def blocks(lines):
    """Splits the document into (kind, lines) blocks."""
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("#"):
            yield "heading", [line]
            i += 1
        elif line.startswith("    "):
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                block.append(lines[i][4:])
                i += 1
            while block and not block[-1].strip():
                block.pop()
            yield "code", block
        elif line.startswith("|"):
            block = []
            while i < len(lines) and lines[i].startswith("|"):
                block.append(lines[i])
                i += 1
            yield "table", block
        elif line.startswith("- "):
            items = []
            while i < len(lines) and lines[i].strip() and not lines[i].startswith("#"):
                if lines[i].startswith("- "):
                    items.append(lines[i][2:].strip())
                else:
                    items[-1] += " " + lines[i].strip()
                i += 1
            yield "list", items
        else:
            block = []
            while i < len(lines) and lines[i].strip() and not lines[i].startswith(("#", "    ", "|", "- ")):
                block.append(lines[i].strip())
                i += 1
            yield "paragraph", [" ".join(block)]


def convert(markdown, version):
    lines = markdown.splitlines()
    out = [
        '.TH LXIMPORT 1 "" "lximport %s" "User Commands"' % version,
        ".SH NAME",
        "lximport \\- convert (one by one or in a batch, with an overview), report on, inspect, pack and unpack tax return files",
    ]
    seen_synopsis = False
    description = []
    for kind, block in blocks(lines):
        if kind == "heading":
            level = len(block[0]) - len(block[0].lstrip("#"))
            title = block[0].lstrip("#").strip()
            if level == 1:
                continue
            if not seen_synopsis:
                raise SystemExit("markdown_to_man: a section comes before the synopsis")
            out.append((".SH " if level == 2 else ".SS ") + inline(title.upper() if level == 2 else title))
        elif kind == "code" and not seen_synopsis:
            seen_synopsis = True
            out.append(".SH SYNOPSIS")
            for line in block:
                out += [".nf", literal(line), ".fi", ".br"]
            out.append(".SH DESCRIPTION")
            out += description
        elif kind == "code":
            out += [".PP", ".RS 4", ".nf"] + [literal(line) for line in block] + [".fi", ".RE"]
        elif kind == "table":
            rows = [[cell.strip() for cell in row.strip().strip("|").split("|")] for row in block]
            body = [row for row in rows[1:] if not all(re.fullmatch(r":?-+:?", c) for c in row)]
            # A third column and more follow the second in parentheses, by
            # their headings: "success (given by every command)".
            heads = rows[0]
            for row in body:
                text = row[1] + "".join(" (%s %s)" % (heads[k].lower(), row[k])
                                        for k in range(2, len(row)) if row[k])
                out += [".TP 6", inline(row[0]), inline(text)]
        elif kind == "list":
            for item in block:
                out += [".IP \\(bu 2", inline(item)]
        else:
            text = [".PP", inline(block[0])]
            if seen_synopsis:
                out += text
            else:
                description += text
    if not seen_synopsis:
        raise SystemExit("markdown_to_man: the document has no synopsis block")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 4:
        raise SystemExit("usage: markdown_to_man.py DOCUMENT VERSION OUTPUT")
    with open(sys.argv[1], encoding="utf-8") as document:
        page = convert(document.read(), sys.argv[2])
    with open(sys.argv[3], "w", encoding="utf-8") as output:
        output.write(page)


if __name__ == "__main__":
    main()
