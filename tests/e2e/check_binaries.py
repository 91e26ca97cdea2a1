"""Checks the shipped programs' image headers: architecture, subsystem, size and imports.

    check_binaries.py DIST_DIR

Prints one line per program and "N passed, N failed"; exits 1 on any failure.
The size limits hold for the default build; a build configured with extra
options (TANDEM_CMAKE_ARGS, see build.sh) is checked without them.
"""
import os
import struct
import sys

# No C runtime DLL: the programs bring the few C functions they use.
SYSTEM_DLLS = {"kernel32.dll", "advapi32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "comctl32.dll"}
DYNAMIC_BASE, NX_COMPAT, NO_SEH = 0x40, 0x100, 0x400
CONSOLE, WINDOWS = 3, 2
KB = 1024
# program, subsystem, largest size in bytes of the x86 and the x64 build: one
# ceiling for every program, which guards against bloat (iostream, libstdc++
# containers), not a budget.
CEILING = 96 * KB
PROGRAMS = [("tandem.exe", CONSOLE, {"x86": CEILING, "x64": CEILING}),
            ("tandemw.exe", WINDOWS, {"x86": CEILING, "x64": CEILING})]


def read_image(path):
    data = open(path, "rb").read()
    if data[:2] != b"MZ":
        raise ValueError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE header")
    machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    image_size = struct.unpack_from("<I", data, optional + 56)[0]
    subsystem, characteristics = struct.unpack_from("<HH", data, optional + 68)
    directories = optional + (96 if magic == 0x10B else 112)
    import_rva = struct.unpack_from("<I", data, directories + 8)[0]
    exception_size = struct.unpack_from("<I", data, directories + 3 * 8 + 4)[0]
    section_table = optional + optional_size
    spans = []
    for i in range(sections):
        _, vsize, vaddr, rsize, raw = struct.unpack_from("<8sIIII", data, section_table + 40 * i)
        spans.append((vaddr, max(vsize, rsize), raw))

    def offset(rva):
        for vaddr, size, raw in spans:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raw
        raise ValueError("address %#x outside the sections" % rva)

    imports = []
    functions = {}  # DLL: number of functions imported from it
    thunk_format = "<I" if magic == 0x10B else "<Q"
    thunk_size = struct.calcsize(thunk_format)
    if import_rva:
        at = offset(import_rva)
        while True:
            entry = struct.unpack_from("<IIIII", data, at)
            if not any(entry):
                break
            name_at = offset(entry[3])
            dll = data[name_at:data.index(b"\0", name_at)].decode("ascii").lower()
            imports.append(dll)
            thunk = offset(entry[0] or entry[4])
            count = 0
            while struct.unpack_from(thunk_format, data, thunk + count * thunk_size)[0]:
                count += 1
            functions[dll] = count
            at += 20
    return {"machine": machine, "magic": magic, "subsystem": subsystem, "imports": imports,
            "functions": functions, "size": len(data), "image_size": image_size,
            "characteristics": characteristics, "exception_size": exception_size}


def size_limits_apply():
    """The limits are those of the default build, the one build.sh makes without extra options."""
    return not os.environ.get("TANDEM_CMAKE_ARGS", "").strip()


def check(dist_dir):
    passed = failed = 0
    limits = size_limits_apply()
    if not limits:
        print("size limits not applied: a build with TANDEM_CMAKE_ARGS=%s" % os.environ["TANDEM_CMAKE_ARGS"])
    for arch, machine, magic in (("x86", 0x14C, 0x10B), ("x64", 0x8664, 0x20B)):
        for name, subsystem, limit_of in PROGRAMS:
            limit = limit_of[arch]
            path = os.path.join(dist_dir, arch, name)
            problems = []
            if not os.path.exists(path):
                problems.append("missing")
            else:
                image = read_image(path)
                if image["machine"] != machine or image["magic"] != magic:
                    problems.append("machine %#x, image kind %#x" % (image["machine"], image["magic"]))
                if image["subsystem"] != subsystem:
                    problems.append("subsystem %d, expected %d" % (image["subsystem"], subsystem))
                foreign = [dll for dll in image["imports"] if dll not in SYSTEM_DLLS]
                if foreign or "jvm.dll" in image["imports"]:
                    problems.append("imports %s" % ", ".join(image["imports"]))
                # Relocatable and not executable where data lies; x86 images
                # declare that they have no exception handlers, x64 images
                # carry the unwind tables that the x64 ABI needs.
                wanted = DYNAMIC_BASE | NX_COMPAT | (NO_SEH if arch == "x86" else 0)
                if image["characteristics"] & wanted != wanted:
                    problems.append("DLL characteristics %#x, expected %#x set" % (image["characteristics"], wanted))
                if arch == "x64" and not image["exception_size"]:
                    problems.append("no unwind tables")
                if limits and image["size"] > limit:
                    problems.append("%d bytes, more than the limit of %d" % (image["size"], limit))
            label = "%s/%s" % (arch, name)
            if problems:
                failed += 1
                print("FAIL %s: %s" % (label, "; ".join(problems)))
            else:
                passed += 1
                print("ok   %s: %d bytes, imports %s" % (label, image["size"], ", ".join(image["imports"])))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(check(sys.argv[1]))
