#!/usr/bin/env python3
"""Reads the version resource of a Windows binary as Windows does, from the
PE file itself: the resource directory's RT_VERSION entry, its fixed part
(VS_FIXEDFILEINFO) and its string table.

  pe_version.py show FILE...
      prints each file's fixed versions, file type and strings
  pe_version.py check VERSION COMPANY COPYRIGHT FILE...
      wants in each file FILEVERSION and PRODUCTVERSION VERSION.0, the same
      FileVersion and ProductVersion texts, CompanyName COMPANY,
      LegalCopyright COPYRIGHT, OriginalFilename the file's own name,
      ProductName lximport, a FileDescription, and the file type its
      extension says (an application for .exe, a DLL for .dll)
"""
import os
import struct
import sys

RT_VERSION = 16
VFT_APP, VFT_DLL = 1, 2
FIXED_SIGNATURE = 0xFEEF04BD


class PeError(Exception):
    pass


def u16(data, offset):
    if offset + 2 > len(data):
        raise PeError("truncated")
    return struct.unpack_from("<H", data, offset)[0]


def u32(data, offset):
    if offset + 4 > len(data):
        raise PeError("truncated")
    return struct.unpack_from("<I", data, offset)[0]


def resource_section(data):
    """The resource directory's file offset and a mapping of RVAs to offsets."""
    if data[:2] != b"MZ":
        raise PeError("no MZ header")
    pe = u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE signature")
    sections = u16(data, pe + 6)
    optional_size = u16(data, pe + 20)
    optional = pe + 24
    magic = u16(data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva = u32(data, directories + 2 * 8)
    if resource_rva == 0:
        raise PeError("no resource directory")
    table = optional + optional_size
    spans = []
    for index in range(sections):
        header = table + 40 * index
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", data, header + 8)
        spans.append((virtual_address, max(virtual_size, raw_size), raw_offset))

    def offset_of(rva):
        for address, size, raw in spans:
            if address <= rva < address + size:
                return raw + rva - address
        raise PeError(f"RVA {rva:#x} lies in no section")

    return offset_of(resource_rva), offset_of


def directory_entries(data, base, offset):
    named, numbered = u16(data, offset + 12), u16(data, offset + 14)
    for index in range(named + numbered):
        name, target = struct.unpack_from("<II", data, offset + 16 + 8 * index)
        yield name, target


def version_block(data):
    base, offset_of = resource_section(data)
    for name, target in directory_entries(data, base, base):
        if name == RT_VERSION and target & 0x80000000:
            node = base + (target & 0x7FFFFFFF)
            # The first name, then its first language, which is the data entry.
            _, target = next(directory_entries(data, base, node))
            if not target & 0x80000000:
                raise PeError("a version resource without its language level")
            _, target = next(directory_entries(data, base, base + (target & 0x7FFFFFFF)))
            if target & 0x80000000:
                raise PeError("a version resource nested deeper than its language")
            rva, size = struct.unpack_from("<II", data, base + target)
            start = offset_of(rva)
            return data[start:start + size]
    raise PeError("no version resource")


def align4(offset):
    return (offset + 3) & ~3


def parse_node(block, offset):
    """One node: (key, value bytes, value length in its units, type, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", block, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while u16(block, key_end) != 0:
        key_end += 2
    key = block[key_start:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = block[value_start:value_start + value_bytes]
    children = []
    child = align4(value_start + value_bytes)
    while child < end:
        node = parse_node(block, child)
        children.append(node)
        child = align4(node[5])
    return key, value, value_length, kind, children, end


def read_version(path):
    with open(path, "rb") as handle:
        data = handle.read()
    block = version_block(data)
    key, fixed, _, _, children, _ = parse_node(block, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52 or u32(fixed, 0) != FIXED_SIGNATURE:
        raise PeError("the version resource has no fixed part")
    fields = struct.unpack_from("<13I", fixed)
    def numbers(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    info = {
        "file_version": numbers(fields[2], fields[3]),
        "product_version": numbers(fields[4], fields[5]),
        "file_type": fields[9],
        "strings": {},
        "translations": [],
    }
    for child_key, _, _, _, grandchildren, _ in children:
        if child_key == "StringFileInfo":
            for table in grandchildren:
                for name, value, _, _, _, _ in table[4]:
                    info["strings"][name] = value.decode("utf-16-le").rstrip("\0")
                info["string_table"] = table[0]
        elif child_key == "VarFileInfo":
            for var in grandchildren:
                if var[0] == "Translation":
                    for at in range(0, len(var[1]), 4):
                        info["translations"].append("%04X%04X" % struct.unpack_from("<HH", var[1], at))
    return info


def show(path, info):
    kind = {VFT_APP: "application", VFT_DLL: "DLL"}.get(info["file_type"], str(info["file_type"]))
    print(f"{os.path.basename(path)}: FILEVERSION {info['file_version']}, "
          f"PRODUCTVERSION {info['product_version']}, {kind}")
    for name, value in sorted(info["strings"].items()):
        print(f"    {name}: {value}")


def check(path, info, version, company, copyright_text):
    name = os.path.basename(path)
    wanted_type = VFT_APP if name.lower().endswith(".exe") else VFT_DLL
    numbers = version + ".0"
    problems = []
    def want(what, actual, expected):
        if actual != expected:
            problems.append(f"{what} is {actual!r}, not {expected!r}")
    want("FILEVERSION", info["file_version"], numbers)
    want("PRODUCTVERSION", info["product_version"], numbers)
    want("the file type", info["file_type"], wanted_type)
    strings = info["strings"]
    for key, expected in (("FileVersion", version), ("ProductVersion", version),
                          ("CompanyName", company), ("LegalCopyright", copyright_text),
                          ("OriginalFilename", name), ("ProductName", "lximport")):
        want(key, strings.get(key), expected)
    if not strings.get("FileDescription"):
        problems.append("no FileDescription")
    # Explorer shows the strings of the table the translation names.
    if info.get("string_table") not in info["translations"]:
        problems.append(f"the strings are in table {info.get('string_table')}, "
                        f"the translations name {info['translations']}")
    return [f"{name}: {problem}" for problem in problems]


def main(argv):
    if len(argv) >= 2 and argv[0] == "show":
        for path in argv[1:]:
            show(path, read_version(path))
        return 0
    if len(argv) >= 5 and argv[0] == "check":
        version, company, copyright_text = argv[1:4]
        problems = []
        for path in argv[4:]:
            try:
                info = read_version(path)
            except (PeError, OSError, struct.error) as error:
                problems.append(f"{path}: {error}")
                continue
            show(path, info)
            problems += check(path, info, version, company, copyright_text)
        for problem in problems:
            print(problem, file=sys.stderr)
        return 1 if problems else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
