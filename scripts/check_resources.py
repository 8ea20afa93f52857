#!/usr/bin/env python3
"""Checks the compiled resources of the Windows executable (a .res file from
windres): the version block, the icon group and the manifest.

check_resources.py RES_FILE ICO_FILE COMPANY_NAME; prints what is wrong and
exits 1, or exits 0."""

import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = [32, 16, 24, 48, 64, 256]


def name_or_id(data, at):
    if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def resources(data):
    at, found = 0, []
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind, after = name_or_id(data, at + 8)
        name, _ = name_or_id(data, after)
        language = struct.unpack_from("<H", data, at + header - 10)[0]
        body = data[at + header:at + header + size]
        if size:
            found.append((kind, name, language, body))
        at = (at + header + size + 3) & ~3
    return found


def version_node(data, at):
    """One node of the version block: (key, value bytes, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    key, after = name_or_id(data, at + 6)
    after = (after + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[after:after + value_size]
    child = (after + value_size + 3) & ~3
    children = []
    while child < at + length:
        node = version_node(data, child)
        children.append(node)
        child = (node[3] + 3) & ~3
    return key, value, children, at + length


def icon_sizes(ico):
    count = struct.unpack_from("<H", ico, 4)[0]
    return [(ico[6 + 16 * i] or 256) for i in range(count)]


def check(res_file, ico_file, company):
    problems = []
    found = resources(open(res_file, "rb").read())
    by_kind = {}
    for kind, name, language, body in found:
        by_kind.setdefault(kind, []).append((name, language, body))

    versions = by_kind.get(RT_VERSION, [])
    if len(versions) != 1:
        return [f"{len(versions)} version blocks, not 1"]
    key, fixed, children, _ = version_node(versions[0][2], 0)
    if key != "VS_VERSION_INFO":
        problems.append(f"the version block is named {key}")
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os_kind, file_type,
     _, _, _) = struct.unpack_from("<13I", fixed)
    if signature != 0xFEEF04BD:
        problems.append("the fixed version part has no signature")
    numbers = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)  # noqa: E731
    for what, value in (("file", numbers(file_ms, file_ls)), ("product", numbers(product_ms, product_ls))):
        if value != (0, 2, 2, 0):
            problems.append(f"the fixed {what} version is {value}")
    if os_kind != 0x00040000:
        problems.append(f"the operating system is {os_kind:#x}, not Windows NT")
    if file_type != 1:
        problems.append(f"the file type is {file_type}, not an application")
    if flags:
        problems.append(f"the file flags are {flags:#x}")

    strings, translation = {}, None
    for child_key, _, grandchildren, _ in children:
        if child_key == "StringFileInfo":
            for table_key, _, entries, _ in grandchildren:
                if table_key != "000004b0":
                    problems.append(f"a string table for {table_key}, not language neutral in UTF-16")
                for entry_key, value, _, _ in entries:
                    strings[entry_key] = value.decode("utf-16-le").rstrip("\0")
        elif child_key == "VarFileInfo":
            for var_key, value, _, _ in grandchildren:
                if var_key == "Translation":
                    translation = struct.unpack("<HH", value)
    expected = {"CompanyName": company, "FileDescription": "Zeva AI", "FileVersion": "0.2.2",
                "ProductName": "Zeva AI", "ProductVersion": "0.2.2"}
    if strings != expected:
        problems.append(f"the version strings are {strings}, not {expected}")
    if translation != (0, 1200):
        problems.append(f"the translation is {translation}, not (0, 1200)")

    sizes = icon_sizes(open(ico_file, "rb").read())
    if sizes != ICON_SIZES:
        problems.append(f"{ico_file} holds {sizes}, not {ICON_SIZES}")
    groups = by_kind.get(RT_GROUP_ICON, [])
    if len(groups) != 1:
        problems.append(f"{len(groups)} icon groups, not 1")
    else:
        group = groups[0][2]
        count = struct.unpack_from("<H", group, 4)[0]
        group_sizes = [(group[6 + 14 * i] or 256) for i in range(count)]
        if group_sizes != ICON_SIZES:
            problems.append(f"the icon group holds {group_sizes}, not {ICON_SIZES}")
        if len(by_kind.get(RT_ICON, [])) != count:
            problems.append("the icon group's images are not all there")

    manifests = by_kind.get(RT_MANIFEST, [])
    if len(manifests) != 1 or manifests[0][0] != 1:
        problems.append("no application manifest with id 1")
    else:
        text = manifests[0][2].decode("utf-8")
        for part in ('name="Microsoft.Windows.Common-Controls"', 'version="6.0.0.0"', 'processorArchitecture="*"'):
            if part not in text:
                problems.append(f"the manifest lacks {part}")
    return problems


if __name__ == "__main__":
    problems = check(*sys.argv[1:4])
    for p in problems:
        print(f"check-resources: {p}", file=sys.stderr)
    sys.exit(1 if problems else 0)
