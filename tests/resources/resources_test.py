"""The programs' icon, version block and manifest, read from the images, and
what Windows makes of the manifests, under Wine on one build.

    resources_test.py build OUT      makes the named build of BRAND in OUT/x86 and OUT/x64, and its
                                     console-named build (--console-name) in OUT/console/x86 and x64
    resources_test.py versions       checks that build.sh refuses each wrong --version in one line
    resources_test.py ARCH           checks dist/ARCH (the default build)
    resources_test.py ARCH OUT       checks both named builds in OUT/ARCH and OUT/console/ARCH

The checks read the resources from the images: the default build's icon and
version block byte for byte as they have always been, the named build's as
BRAND gave them, and every manifest's entries. Then each program starts under
Wine with the manifest probe as its runtime's jvm.dll, which reports from
inside the process what the manifest made of it. Prints "N passed, N failed".
"""
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no caches in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import winrun  # noqa: E402
from pe_resources import (RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION, icon_group, image_resources,  # noqa: E402
                          subsystem, version_info)

US = 1033
WINDOWED, CONSOLE = 2, 3
# The default tandemw.exe's icon image, icon group and version block (the same
# on x86 and x64): the version block as it was before the programs had their
# own manifests and names, the icon as windowed/make_icon.py draws it in 16
# colours (the same pixels as the 256-colour icon it replaced).
DEFAULT_SHA256 = {
    (RT_ICON, 1): "dabe9ad7c38522c821e7282bfd85331e767afbc5273503c0ffccf8558d2e3b90",
    (RT_GROUP_ICON, 128): "a0c9d012e2bf6b2fe05c2d97cb5594d97cf2f539e97935c12abd7a3562f4d9bf",
    (RT_VERSION, 1): "a543c719d7fd1ac56e0e277456116f0d75a8e902334cda248d2fc231b29bdf07",
}
# A named build with what windres must escape (quotes, backslashes), an
# ampersand and a space in the name, and text outside ASCII.
BRAND = {
    "name": "Brand Test & Co",
    "description": 'Brand "Test" Viewer \\ \u00e9dition',
    "product": "Brand \u20ac Suite",
    "company": "Example & S\u00f6hne Ltd",
    "copyright": "\u00a9 2026 Example, \"Ltd\"",
    "version": "2.1.7",
}
BRAND_FIXED_VERSION = ((2 << 16) | 1, 7 << 16)
# The console-named build's version: a suffix, which only the ProductVersion
# string carries, and four numbers.
CONSOLE_NAMED_VERSION, CONSOLE_NAMED_NUMBERS = "3.0.1.65535-beta.3+x", "3.0.1.65535"
CONSOLE_NAMED_FIXED_VERSION = (3 << 16, (1 << 16) | 65535)
BRAND_ASSEMBLY_NAME = "Brand.Test.Co"
# Two images, so that the group's order and numbering show.
BRAND_ICON_SIZES = (16, 32)


# ---------------------------------------------------------------- manifests

V1, V3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SUPPORTED_OS = [  # Vista, 7, 8, 8.1, 10 and 11
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
]


NAMESPACES = {V1: "", V3: "v3:", COMPATIBILITY: "compatibility:", SETTINGS_2016: "settings2016:"}


def tree(element):
    """(tag, attributes, text, children) all the way down."""
    return (element.tag, dict(element.attrib), (element.text or "").strip(), [tree(child) for child in element])


def tree_lines(node, parent=""):
    """One line per element: its path, attributes and text, to show what differs."""
    tag, attributes, text, children = node
    for namespace, label in NAMESPACES.items():
        tag = tag.replace(namespace, label)
    path = parent + "/" + tag
    lines = [path + "".join(" %s=%s" % item for item in sorted(attributes.items())) + (" %r" % text if text else "")]
    for child in children:
        lines += tree_lines(child, path)
    return lines


def expected_manifest(arch, windowed, named):
    machine = "X86" if arch == "x86" else "amd64"
    program = "tandemw" if windowed else "tandem"
    # A named build's manifest names and describes the application; its
    # assembly name keeps ASCII letters, digits and '-', joined by '.'.
    name = BRAND_ASSEMBLY_NAME if named else "Tandem.Launcher." + program
    description = BRAND["description"] if named else program + ": starts a Java application"
    identity = {"version": "1.0.0.0", "processorArchitecture": machine, "name": name, "type": "win32"}
    # The console program's manifest goes without an identity of its own.
    children = [(V1 + "assemblyIdentity", identity, "", [])] if windowed else []
    children.append((V1 + "description", {}, description, []))
    if windowed:
        controls = {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                    "processorArchitecture": machine, "publicKeyToken": "6595b64144ccf1df", "language": "*"}
        children.append((V1 + "dependency", {}, "", [(V1 + "dependentAssembly", {}, "", [
            (V1 + "assemblyIdentity", controls, "", [])])]))
    children += [
        (V3 + "trustInfo", {}, "", [(V3 + "security", {}, "", [(V3 + "requestedPrivileges", {}, "", [
            (V3 + "requestedExecutionLevel", {"level": "asInvoker", "uiAccess": "false"}, "", [])])])]),
        (COMPATIBILITY + "compatibility", {}, "", [(COMPATIBILITY + "application", {}, "", [
            (COMPATIBILITY + "supportedOS", {"Id": guid}, "", []) for guid in SUPPORTED_OS])]),
        # No DPI awareness: the Java runtime declares its own.
        (V3 + "application", {}, "", [(V3 + "windowsSettings", {}, "", [
            (SETTINGS_2016 + "longPathAware", {}, "true", [])])]),
    ]
    return (V1 + "assembly", {"manifestVersion": "1.0"}, "", children)


def check_manifest(text, arch, windowed, named=False):
    problems = []
    declaration = text.split(b"?>", 1)[0]
    if not windowed:
        # UTF-8, the default, without a declaration: it would only take room.
        if text.startswith(b"<?"):
            problems.append("declaration %r" % declaration)
    elif not text.startswith(b"<?xml ") or b'encoding="UTF-8"' not in declaration \
            or b'standalone="yes"' not in declaration:
        problems.append("declaration %r" % declaration)
    # Every byte ships in every application.
    if re.search(rb">\s+<", text) or b"<!--" in text or text != text.strip():
        problems.append("white space or comments in the manifest")
    try:
        got = tree(ElementTree.fromstring(text))
    except ElementTree.ParseError as error:
        return problems + ["manifest does not parse: %s" % error]
    got, want = tree_lines(got), tree_lines(expected_manifest(arch, windowed, named))
    differences = ["manifest lacks " + line for line in want if line not in got]
    differences += ["manifest has " + line for line in got if line not in want]
    if got != want and not differences:
        differences.append("manifest elements in another order: %r" % got)
    return problems + differences


# ---------------------------------------------------------------- icons and version blocks

def ico_file(sizes):
    """An .ico file with one 32-bit image of each size."""
    images = []
    for size in sizes:
        pixels = b"".join(struct.pack("<BBBB", (x * 8) & 0xFF, (y * 8) & 0xFF, size * 4, 0xFF)
                          for y in range(size) for x in range(size))
        mask = b"\0" * (((size + 31) // 32) * 4 * size)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
        images.append(header + pixels + mask)
    directory = struct.pack("<HHH", 0, 1, len(images))
    at = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), at)
        at += len(image)
    return directory + b"".join(images)


def ico_entries(data):
    """[(width, height, colours, planes, bits, image bytes)] of an .ico file."""
    count = struct.unpack_from("<H", data, 4)[0]
    entries = []
    for i in range(count):
        width, height, colours, _, planes, bits, size, at = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        entries.append((width, height, colours, planes, bits, data[at:at + size]))
    return entries


def check_icon(found, ico):
    """The image's icon group 128 and its images are those of the .ico file, in order."""
    group = icon_group(found[(RT_GROUP_ICON, 128, US)])
    wanted = ico_entries(ico)
    problems = []
    if [entry[:6] for entry in group] != [entry[:5] + (len(entry[5]),) for entry in wanted]:
        problems.append("icon group %r" % group)
    for entry, (_, _, _, _, _, image) in zip(group, wanted):
        if found.get((RT_ICON, entry[6], US)) != image:
            problems.append("icon image %d differs from the .ico file" % entry[6])
    return problems


def check_version(block, strings, fixed_version):
    info = version_info(block)
    file_high, file_low = fixed_version
    want = {"root": "VS_VERSION_INFO",
            "fixed": (0xFEEF04BD, 0x10000, file_high, file_low, file_high, file_low, 0x17, 0, 4, 1, 0, 0, 0),
            "blocks": ["StringFileInfo", "VarFileInfo"], "tables": {"040904b0": strings},
            "translations": [(0x0409, 1200)]}
    return [] if info == want else ["version block:\n      got  %r\n      want %r" % (info, want)]


def named_strings(base, version, numbers):
    return [("CompanyName", BRAND["company"]), ("FileDescription", BRAND["description"]),
            ("FileVersion", numbers), ("InternalName", base), ("LegalCopyright", BRAND["copyright"]),
            ("OriginalFilename", base + ".exe"), ("ProductName", BRAND["product"]),
            ("ProductVersion", version)]


def check_default(path, windowed, arch):
    found = image_resources(path)
    keys = sorted(found)
    want = sorted([(RT_ICON, 1, US), (RT_GROUP_ICON, 128, US), (RT_VERSION, 1, US), (RT_MANIFEST, 1, US)]
                  if windowed else [(RT_MANIFEST, 1, US)])
    if keys != want:
        return ["resources %r, expected %r" % (keys, want)]
    problems = []
    for (kind, name), digest in DEFAULT_SHA256.items() if windowed else ():
        if hashlib.sha256(found[(kind, name, US)]).hexdigest() != digest:
            problems.append("resource %d/%d changed" % (kind, name))
            if kind == RT_VERSION:
                problems.append("    it reads %r" % version_info(found[(kind, name, US)]))
    return problems + check_manifest(found[(RT_MANIFEST, 1, US)], arch, windowed)


def check_named(path, windowed, arch, ico, console_named=False):
    found = image_resources(path)
    icons = [(RT_ICON, i + 1, US) for i in range(len(BRAND_ICON_SIZES))]
    want = sorted(icons + [(RT_GROUP_ICON, 128, US), (RT_VERSION, 1, US), (RT_MANIFEST, 1, US)])
    if sorted(found) != want:
        return ["resources %r, expected %r" % (sorted(found), want)]
    base = os.path.basename(path)[:-4]
    if console_named:
        strings = named_strings(base, CONSOLE_NAMED_VERSION, CONSOLE_NAMED_NUMBERS)
        fixed = CONSOLE_NAMED_FIXED_VERSION
    else:
        strings, fixed = named_strings(base, BRAND["version"], BRAND["version"]), BRAND_FIXED_VERSION
    return (check_icon(found, ico) + check_version(found[(RT_VERSION, 1, US)], strings, fixed)
            + check_manifest(found[(RT_MANIFEST, 1, US)], arch, windowed, named=True))


# ---------------------------------------------------------------- the probe under Wine

def probe_lines(windowed):
    """What the manifest probe must report: Windows 10's own version, asInvoker
    without UI access, long paths, no DPI setting of ours, and for the windowed
    program the side-by-side Common Controls 6."""
    controls = (r"comctl32 1 1 C:\\windows\\winsxs\\[^\\]*microsoft\.windows\.common-controls_6595b64144ccf1df_6\.0\.[^\\]*"
                r"\\comctl32\.dll" if windowed else r"comctl32 0 0 -")
    return ["version 10.0", "runlevel 1 0", "longPathAware true", "dpiAware -", "dpiAwareness -", controls]


def probe_run(program, arch, windowed):
    """Starts a copy of the program, under its own name, with the probe as its runtime's VM library."""
    folder = tempfile.mkdtemp(prefix="tandem-resources-")
    try:
        copy = os.path.join(folder, os.path.basename(program))
        shutil.copy(program, copy)
        with open(copy[:-4] + ".ini", "w", newline="") as f:
            f.write("[Class Path]\r\nClass Path=app.jar\r\n[Java Runtime Environment]\r\nMain Class=App\r\n")
        client = os.path.join(folder, "jre", "bin", "client")
        os.makedirs(client)
        open(os.path.join(folder, "jre", "bin", "java.dll"), "wb").close()
        shutil.copy(os.path.join(winrun.testbin(arch), "manifest_probe.dll"), os.path.join(client, "jvm.dll"))
        _, _, code = winrun.run(b'"' + winrun.windows_path(copy).encode("utf-8") + b'"', folder)
        log = os.path.join(client, "manifest.log")
        lines = open(log, "rb").read().decode("latin-1").splitlines() if os.path.exists(log) else []
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    problems = [] if code == 7 else ["exit %d, expected 7 (the probe's)" % code]
    want = probe_lines(windowed)
    if len(lines) != len(want) or not all(re.fullmatch(w, g, re.IGNORECASE) for w, g in zip(want, lines)):
        problems.append("probe said:\n      got  %r\n      want %r" % (lines, want))
    return problems


def report_windows_10(programs):
    """Wine tells these programs it is Windows 10, so that a missing
    supportedOS entry shows as the older version Windows would report."""
    text = "REGEDIT4\n\n" + "".join('[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s]\n"Version"="win10"\n\n'
                                    % os.path.basename(p) for p in programs)
    with tempfile.TemporaryDirectory() as scratch:
        winrun.import_registry(text, scratch)


# ---------------------------------------------------------------- runs

def build_named(out):
    os.makedirs(out, exist_ok=True)
    icon = os.path.join(out, "brand.ico")
    with open(icon, "wb") as f:
        f.write(ico_file(BRAND_ICON_SIZES))
    command = [os.path.join(winrun.ROOT, "build.sh"), "--icon", icon]
    for key in ("description", "product", "company", "copyright"):
        command += ["--" + key, BRAND[key]]
    for extra in (["--name", BRAND["name"], "--version", BRAND["version"], "--out", out],
                  ["--console-name", BRAND["name"], "--version", CONSOLE_NAMED_VERSION,
                   "--out", os.path.join(out, "console")]):
        done = subprocess.run(command + extra, stderr=subprocess.PIPE)
        said = done.stderr.decode("utf-8", "replace")
        # A build in a build folder that an earlier one configured says no
        # more than a first one: no warning of unused variables.
        if done.returncode or "CMake Warning" in said:
            print("build.sh %s failed, or warned:\n%s" % (extra[0], said))
            return 1
    return 0


# build.sh checks a version before it builds, and says in one line what it takes.
BAD_VERSIONS = ["2", "2.1.0.0.1", "2.1-", "2.1.0-", "v2.1", "2.1.65536", "2.1.000070000", "2.1 beta", "2.1.0-beta 3",
                "2..1", "2.1.", "-2.1", "2.1.0-\u00e9"]
ACCEPTED = ("build.sh: --version {}: write MAJOR.MINOR[.PATCH[.BUILD]][-SUFFIX], as 2.1.0 or 2.1.0-beta.3: at most "
            "four numbers of at most 65535, and a suffix of letters, digits, '.', '-' and '+'\n")


def check_versions():
    passed = failed = 0
    for version in BAD_VERSIONS:
        done = subprocess.run([os.path.join(winrun.ROOT, "build.sh"), "--name", "V", "--version", version,
                               "--out", os.path.join(tempfile.gettempdir(), "tandem-no-such-build")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        problems = [] if done.returncode == 2 else ["exit %d, expected 2" % done.returncode]
        said = done.stderr.decode("utf-8", "replace")
        if said != ACCEPTED.format(version) or done.stdout:
            problems.append("said %r%r" % (done.stdout, said))
        print(("FAIL " if problems else "ok   ") + "--version %r is refused in one line" % version)
        for problem in problems:
            print("    " + problem)
        passed, failed = passed + (not problems), failed + bool(problems)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


def main():
    if sys.argv[1] == "build":
        return build_named(sys.argv[2])
    if sys.argv[1] == "versions":
        return check_versions()
    arch = sys.argv[1]
    named = sys.argv[2] if len(sys.argv) > 2 else None
    # Nothing of the caller's Java set-up may steer the launcher.
    for variable in ("JAVA_HOME", "JRE_HOME", "JDK_HOME", "JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "CLASSPATH"):
        os.environ.pop(variable, None)
    if named:
        folder = os.path.join(named, arch)
        ico = open(os.path.join(named, "brand.ico"), "rb").read()
        console = os.path.join(named, "console", arch)
        programs = [(os.path.join(folder, BRAND["name"] + ".exe"), True),
                    (os.path.join(folder, BRAND["name"] + "c.exe"), False),
                    (os.path.join(console, BRAND["name"] + "w.exe"), True),
                    (os.path.join(console, BRAND["name"] + ".exe"), False)]
    else:
        folder = winrun.dist(arch)
        programs = [(os.path.join(folder, "tandemw.exe"), True), (os.path.join(folder, "tandem.exe"), False)]

    passed = failed = 0

    def report(name, problems):
        nonlocal passed, failed
        if problems:
            failed += 1
            print("FAIL " + name)
            for problem in problems:
                print("    " + problem)
        else:
            passed += 1
            print("ok   " + name)
        sys.stdout.flush()

    present = []
    for program, windowed in programs:
        name = os.path.basename(program)
        if not os.path.exists(program):
            report(name + ": resources", ["missing"])
            continue
        present.append((program, windowed))
        problems = [] if subsystem(program) == (WINDOWED if windowed else CONSOLE) else ["subsystem"]
        console_named = named and os.path.dirname(os.path.dirname(program)).endswith("console")
        problems += (check_named(program, windowed, arch, ico, console_named) if named
                     else check_default(program, windowed, arch))
        report(("console-named " if console_named else "") + name + ": resources", problems)
    if present:
        report_windows_10([program for program, _ in present])
    for program, windowed in present:
        name = os.path.basename(program)
        try:
            problems = probe_run(program, arch, windowed)
        except Exception as error:  # a broken run must show, not end the table
            problems = ["%s: %s" % (type(error).__name__, error)]
        console_named = named and os.path.dirname(os.path.dirname(program)).endswith("console")
        report(("console-named " if console_named else "") + name + ": manifest in effect", problems)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
