"""Reading the resources of a Windows image, as the tests compare them.

    image_resources(path)   {(type, name, language): bytes}
    version_info(block)     the parts of a version block (RT_VERSION)
    icon_group(group)       the entries of an icon group (RT_GROUP_ICON)
    subsystem(path)         the image's subsystem: 2 windowed, 3 console
"""
import struct

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def _headers(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    return pe + 24, optional_size, sections


def subsystem(path):
    data = open(path, "rb").read()
    optional, _, _ = _headers(data)
    return struct.unpack_from("<H", data, optional + 68)[0]


def image_resources(path):
    """{(type, name, language): bytes} from the image's resource directory; {} without one."""
    data = open(path, "rb").read()
    optional, optional_size, sections = _headers(data)
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    if not resource_rva:
        return {}
    spans = [struct.unpack_from("<8xIIII", data, optional + optional_size + 40 * i) for i in range(sections)]

    def offset(rva):
        for vsize, vaddr, rsize, raw in spans:
            if vaddr <= rva < vaddr + max(vsize, rsize):
                return rva - vaddr + raw
        raise ValueError("address %#x outside the sections" % rva)

    base = offset(resource_rva)

    def entries(at):
        named, numbered = struct.unpack_from("<HH", data, base + at + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
            if name & 0x80000000:
                length = struct.unpack_from("<H", data, base + (name & 0x7FFFFFFF))[0]
                start = base + (name & 0x7FFFFFFF) + 2
                name = data[start:start + 2 * length].decode("utf-16-le")
            yield name, target & 0x7FFFFFFF

    found = {}
    for kind, names in entries(0):
        for name, languages in entries(names):
            for language, leaf in entries(languages):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found[(kind, name, language)] = data[offset(rva):offset(rva) + size]
    return found


def version_node(data, at=0):
    """(key, type, value bytes, children) of one node of a version block, and its end."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    value = data[p:p + (value_length * 2 if kind == 1 else value_length)]
    p = (p + len(value) + 3) & ~3
    children = []
    while p < end:
        child, p = version_node(data, p)
        children.append(child)
        p = (p + 3) & ~3
    return (key, kind, value, children), end


def version_info(block):
    """{"root": key, "fixed": the 13 numbers of VS_FIXEDFILEINFO or None,
    "blocks": keys under the root, "tables": {language-codepage: [(key, text)]},
    "translations": [(language, codepage)]} of a version block."""
    (root, _, fixed, children), _ = version_node(block)
    info = {"root": root, "fixed": struct.unpack("<13I", fixed) if len(fixed) == 52 else None,
            "blocks": [child[0] for child in children], "tables": {}, "translations": []}
    for key, _, _, grandchildren in children:
        if key == "StringFileInfo":
            for table, _, _, strings in grandchildren:
                info["tables"][table] = [(s[0], s[2].decode("utf-16-le").rstrip("\0")) for s in strings]
        elif key == "VarFileInfo":
            for variable, _, value, _ in grandchildren:
                if variable == "Translation":
                    info["translations"] += [struct.unpack_from("<HH", value, i) for i in range(0, len(value), 4)]
    return info


def icon_group(group):
    """[(width, height, colours, planes, bits, bytes, icon id)] of an icon group."""
    reserved, kind, count = struct.unpack_from("<HHH", group)
    if (reserved, kind) != (0, 1) or len(group) != 6 + 14 * count:
        raise ValueError("icon group header %r, %d bytes" % ((reserved, kind, count), len(group)))
    entries = []
    for i in range(count):
        width, height, colours, _, planes, bits, size, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        entries.append((width, height, colours, planes, bits, size, ident))
    return entries
