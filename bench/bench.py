#!/usr/bin/env python3
"""What the launcher costs: sizes, start-up under Wine, time to the end of main
with a real Java VM, the VM's fast-start caches, and the launcher's own file
and registry work per launch. Writes bench/results.md and prints it.

    bench.py            (through bench/run, which builds what this needs)

BENCH_RUNS sets the timed runs of each program (default 60: with 30, a launcher
against `java` ratio varied by 0.15 from run to run on a busy machine). Exits 1
when a goal is missed; a part whose JDK is not installed is reported as skipped.
"""
import collections
import datetime
import glob
import hashlib
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import check_binaries  # noqa: E402
import winrun  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "60"))
WINE_RUNS = 2 * RUNS  # a start under Wine is short: twice the runs for the same time
WORK = os.path.join(ROOT, "build", "bench")
RESULTS = os.path.join(ROOT, "bench", "results.md")
README = os.path.join(ROOT, "README.md")
# The README's copy of the goals table lies between these two lines.
README_START, README_END = "<!-- bench/run: goals -->", "<!-- bench/run: end -->"
WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
CONTRACT = os.path.join(ROOT, "build", "native", "tests", "contract", "contract_launcher")
# The same, built optimised as the programs are: for the cost of fast start's key.
CONTRACT_OPTIMISED = os.path.join(ROOT, "build", "native-release", "tests", "contract", "contract_launcher")
BASE_JDK = "/usr/lib/jvm/java-17-openjdk-amd64"

WINE_RATIO_GOAL = 1.10
JVM_RATIO_GOAL = 1.05
AOT_RATIO_GOAL = 0.70
# The Fast Start setting, each against the plain start of the same program.
FIRST_TO_MAIN_GOAL = 1.10
FIRST_WHOLE_GOAL = 2.0
AUTO_LATER_GOAL = 0.75
AOT_LATER_GOAL = 0.55
TINY_GOAL = 1.02
# Fast start's key for a class path of 100 jars, in milliseconds.
KEY_GOAL_MS = 2.0

# Read by the launcher or the Java VM beside what a run sets on purpose.
STEERING = ("JAVA_HOME", "JRE_HOME", "JDK_HOME", "CLASSPATH", "JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS",
            "JDK_JAVA_OPTIONS")

goals = []     # (figure, value, goal, met: True, False or None for skipped)
report = []    # lines of results.md


def out(*lines):
    report.extend(lines)


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in STEERING}
    env.update(LC_ALL="C.UTF-8", LANG="C.UTF-8")
    env.update(extra)
    return env


def first_line(argv):
    try:
        done = subprocess.run(argv, capture_output=True, text=True)
        return (done.stdout or done.stderr).strip().splitlines()[0]
    except (OSError, IndexError):
        return "not found"


def goal(figure, value, wanted, met):
    goals.append((figure, value, wanted, met))


# --- timing ---------------------------------------------------------------

class Timing:
    """Wall times of the runs of one command, and the CPU time (user and
    system) its process used: less disturbed by a busy machine."""

    def __init__(self, seconds, cpu_seconds):
        self.ms = sorted(s * 1000 for s in seconds)
        self.median = statistics.median(self.ms)
        self.cpu = statistics.median(cpu_seconds) * 1000
        quartiles = statistics.quantiles(self.ms, n=4) if len(self.ms) > 1 else [self.median] * 3
        self.low, self.high = quartiles[0], quartiles[2]

    def cell(self):
        return "%.1f ms (%.1f–%.1f)" % (self.median, self.low, self.high)


def interleaved(commands, runs=RUNS, prepare=None, env=None, warmup=2, failing=False):
    """Times each command (name: command line) with hyperfine, one run of each
    per round, the order turning by one every round, so that a change in the
    machine's load falls on every command alike. prepare (name: command line)
    runs before each timed run of that command; failing allows an exit status
    other than 0. Returns name: Timing."""
    names = list(commands)
    result_file = os.path.join(WORK, "hyperfine.json")

    def hyperfine(order, options):
        argv = ["hyperfine", "-N", "--style", "none", "--export-json", result_file] + options
        if failing:
            argv.append("--ignore-failure")
        if prepare:
            for name in order:
                argv += ["--prepare", prepare.get(name, "true")]
        argv += [commands[name] for name in order]
        done = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise RuntimeError("hyperfine failed: %s\n%s" % (" | ".join(commands[n] for n in order), done.stderr))
        with open(result_file) as f:
            return json.load(f)["results"]

    hyperfine(names, ["--warmup", str(warmup), "--runs", "1"])
    times = {name: [] for name in names}
    cpu = {name: [] for name in names}
    for round_ in range(runs):
        turn = round_ % len(names)
        order = names[turn:] + names[:turn]
        for name, result in zip(order, hyperfine(order, ["--runs", "1"])):
            times[name].extend(result["times"])
            cpu[name].append(result["user"] + result["system"])
    return {name: Timing(times[name], cpu[name]) for name in names}


def ratio(a, b):
    return a.median / b.median


def cpu_ratio(a, b):
    return a.cpu / b.cpu


# --- sizes ----------------------------------------------------------------

def part_sizes():
    out("## Sizes", "",
        "Bytes of each image (KB = 1024 bytes). The empty program is built with the same toolchain, "
        "compile and link options and kind of entry point as `tandem.exe`, and only calls `ExitProcess(0)`; "
        "the second one also calls one function of each further DLL that `tandem.exe` imports.", "",
        "| program | x64 | x86 | imports x64 | imports x86 |", "|---|---|---|---|---|")
    programs = [("tandem.exe", "dist/{arch}/tandem.exe"), ("tandemw.exe", "dist/{arch}/tandemw.exe"),
                ("empty program", "build/{triple}/bench/empty.exe"),
                ("empty program with the imports of tandem.exe", "build/{triple}/bench/empty_imports.exe")]
    limits = dict((name, limit) for name, _, limit in check_binaries.PROGRAMS)
    for name, pattern in programs:
        cells, imports = [], []
        # x64 first: the programs for today's Java runtimes.
        for arch, triple in (("x64", "x86_64"), ("x86", "i686")):
            path = os.path.join(ROOT, pattern.format(arch=arch, triple=triple))
            image = check_binaries.read_image(path)
            size = image["size"]
            cells.append("%d (%.1f KB)" % (size, size / 1024.0))
            functions = image["functions"]
            imports.append("%d functions: %s" % (sum(functions.values()), ", ".join(
                "%s %d" % (dll, n) for dll, n in sorted(functions.items()))))
            if name in limits:
                limit = limits[name][arch]
                goal("%s `%s`" % (arch, name), "%.1f KB" % (size / 1024.0), "≤ %d KB" % (limit // 1024),
                     size <= limit)
        out("| %s | %s | %s | %s | %s |" % (name, cells[0], cells[1], imports[0], imports[1]))
    out("")


# --- Wine -----------------------------------------------------------------

class WinePrefix:
    """A fresh Wine prefix with one persistent wineserver, so that no run
    pays for starting a server or Wine's services."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="tandem-bench-wine-")
        self.saved = dict(os.environ)
        os.environ.clear()
        os.environ.update(clean_env(WINEPREFIX=self.path, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml="))
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([WINE64, "wineboot", "--init"], check=True, **quiet)
        subprocess.run([WINESERVER, "-w"], **quiet)
        subprocess.run([WINESERVER, "-p"], check=True, **quiet)
        subprocess.run([WINE64, "cmd", "/c", "exit"], **quiet)
        return self

    def __exit__(self, *exc):
        subprocess.run([WINESERVER, "-k"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ.clear()
        os.environ.update(self.saved)
        shutil.rmtree(self.path, ignore_errors=True)


SETTINGS = "[Class Path]\r\nClass Path=app.jar\r\n[Java Runtime Environment]\r\nMain Class=com.example.App\r\n"


def lay_out_runtime(runtime):
    """A runtime folder: bin\\java.dll and the VM library double as bin\\client\\jvm.dll."""
    os.makedirs(os.path.join(runtime, "bin", "client"), exist_ok=True)
    open(os.path.join(runtime, "bin", "java.dll"), "wb").close()
    shutil.copyfile(os.path.join(winrun.testbin("x64"), "jvm.dll"), os.path.join(runtime, "bin", "client", "jvm.dll"))


def lay_out_program(folder, runtime=None):
    """App.exe (the x64 tandem.exe) and App.ini in folder, and the runtime folder if one is given."""
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(os.path.join(ROOT, "dist", "x64", "tandem.exe"), os.path.join(folder, "App.exe"))
    with open(os.path.join(folder, "App.ini"), "w", newline="") as f:
        f.write(SETTINGS)
    if runtime:
        lay_out_runtime(runtime)
    return os.path.join(folder, "App.exe")


def part_wine_startup(wine):
    app_dir = os.path.join(wine, "private")
    app = lay_out_program(app_dir, os.path.join(app_dir, "jre"))
    empty_dir = os.path.join(wine, "empty")
    os.makedirs(empty_dir, exist_ok=True)
    empty, imports = os.path.join(empty_dir, "empty.exe"), os.path.join(empty_dir, "empty_imports.exe")
    for path in (empty, imports):
        shutil.copyfile(os.path.join(ROOT, "build", "x86_64", "bench", os.path.basename(path)), path)
    same_dlls = sorted(check_binaries.read_image(imports)["imports"]) == sorted(
        check_binaries.read_image(app)["imports"])

    # The launch must go all the way to main, or the timing says nothing.
    done = subprocess.run([WINE64, app], capture_output=True)
    log_path = os.path.join(app_dir, "jre", "bin", "client", "jvm.log")
    log = open(log_path).read() if os.path.exists(log_path) else ""
    if done.returncode != 0 or "main 0" not in log:
        raise RuntimeError("the x64 launcher did not reach main under Wine (exit %d): %r %r" % (
            done.returncode, done.stdout[-300:], log[-300:]))

    t = interleaved({"tandem": command_line(WINE64, app), "empty": command_line(WINE64, empty),
                     "imports": command_line(WINE64, imports)}, runs=WINE_RUNS)
    r = ratio(t["tandem"], t["empty"])
    out("## Start-up under Wine (machine-dependent)", "",
        "`wine64` starting the x64 `tandem.exe` as `App.exe` with its `App.ini` and a private runtime "
        "(`jre\\bin\\java.dll`, `jre\\bin\\client\\jvm.dll` = the VM library double: main returns at once), "
        "against the x64 empty program; one persistent wineserver in a fresh prefix; %d runs each, "
        "interleaved. Median (middle half) of the wall time of the whole process. The empty program with "
        "the imports of `tandem.exe` (%s) shows what loading those DLLs costs by itself." % (
            WINE_RUNS, "the same DLLs" if same_dlls else "**not the same DLLs any more: update bench/empty.cpp**"),
        "", "| program | median (middle half) | against the empty program |", "|---|---|---|",
        "| `tandem.exe` to the end of main | %s | **%.3f** (goal ≤ %.2f) |" % (
            t["tandem"].cell(), r, WINE_RATIO_GOAL),
        "| empty program | %s | 1 |" % t["empty"].cell(),
        "| empty program with the imports of `tandem.exe` | %s | %.3f |" % (
            t["imports"].cell(), ratio(t["imports"], t["empty"])),
        "", "`tandem.exe` against the empty program with its imports: %.3f." % ratio(t["tandem"], t["imports"]), "")
    goal("start-up under Wine against the empty program", "%.3f" % r, "≤ %.2f" % WINE_RATIO_GOAL,
         r <= WINE_RATIO_GOAL)


# --- the launcher's own work, from Wine's relay trace ----------------------

CALL = re.compile(r"^([0-9a-f]+):Call ([\w.-]+)\.(\w+)\((.*)\) ret=([0-9a-f]+)$")
RET = re.compile(r"^([0-9a-f]+):Ret  ([\w.-]+)\.(\w+)\(\) retval=([0-9a-f]+) ret=([0-9a-f]+)$")
LOADED = re.compile(r'^[0-9a-f]+:trace:loaddll:build_module Loaded L"(.*)" at ([0-9A-Fa-f]+): ')
QUOTED = re.compile(r'L?"((?:[^"\\]|\\.)*)"')
# What the launcher's calls do, by the start of the function's name: probe
# (asks whether a file or key is there), read (of a settings value or of an
# open key) or load (the VM library: the runtime has been chosen); and on what.
KINDS = [("FindFirstFile", "probe", "file"), ("GetFileAttributes", "probe", "file"), ("CreateFile", "probe", "file"),
         ("PathFileExists", "probe", "file"), ("SearchPath", "probe", "file"), ("OpenFile", "probe", "file"),
         ("RegOpenKey", "probe", "key"), ("RegCreateKey", "probe", "key"),
         ("GetPrivateProfile", "read", "file"), ("RegQueryValue", "read", "key"), ("RegGetValue", "read", "key"),
         ("RegEnumKey", "read", "key"), ("LoadLibrary", "load", "file")]
# The system calls underneath that open a file or a key, or query a file.
SYSTEM = {"NtCreateFile": "file", "NtOpenFile": "file", "NtQueryAttributesFile": "file",
          "NtQueryFullAttributesFile": "file", "NtOpenKey": "key", "NtOpenKeyEx": "key", "NtCreateKey": "key"}
ROOT_KEYS = {0x80000000: "HKCR", 0x80000001: "HKCU", 0x80000002: "HKLM", 0x80000003: "HKU"}
INVALID = (0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF)


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "r": "\r"}.get(m.group(1), m.group(1)), text)


def kind_of(function):
    for prefix, kind, subject in KINDS:
        if function.startswith(prefix):
            return kind, subject
    return None, None


def launcher_calls(trace, program):
    """The calls that the program's own code makes (their return address lies
    in its image), each with the system calls made beneath it."""
    name = os.path.basename(program).lower()
    base = None
    for line in trace:
        m = LOADED.match(line)
        if m and m.group(1).lower().endswith("\\" + name):
            base = int(m.group(2), 16)
            break
    if base is None:
        raise RuntimeError("the trace does not show where %s was loaded" % name)
    end = base + check_binaries.read_image(program)["image_size"]
    calls, current = [], None
    for line in trace:
        m = CALL.match(line)
        if m:
            thread, _, function, args, ret = m.groups()
            if base <= int(ret, 16) < end:
                current = {"thread": thread, "function": function, "args": args, "ret": ret,
                           "retval": None, "beneath": collections.Counter()}
                calls.append(current)
            elif current and thread == current["thread"] and function in SYSTEM:
                current["beneath"][SYSTEM[function]] += 1
            continue
        m = RET.match(line)
        if m and current and m.group(1) == current["thread"] and m.group(3) == current["function"] \
                and m.group(5) == current["ret"]:
            current["retval"] = int(m.group(4), 16)
            current = None
    return calls


def describe(call, folders):
    """(kind, subject, target, result) of a launcher call; kind is None for calls of no interest."""
    function = call["function"]
    kind, subject = kind_of(function)
    if not kind:
        return None, None, None, None
    strings = [unescape(s) for s in QUOTED.findall(call["args"])]
    retval = call["retval"]

    def short(path):
        for folder, label in folders:
            if path.lower().startswith(folder.lower()):
                return label + path[len(folder):]
        return path

    if function.startswith("GetPrivateProfile"):
        section, key = (strings + ["", ""])[:2]
        path = strings[-1] if strings else "?"
        return kind, subject, "%s [%s] %s" % (short(path), section, key), "%d characters" % (retval or 0)
    if function.startswith("Reg"):
        if function.startswith("RegOpenKey") or function.startswith("RegCreateKey"):
            root = int(call["args"].split(",")[0].split()[0], 16) & 0xFFFFFFFF
            target = "%s\\%s" % (ROOT_KEYS.get(root, "key %x" % root), strings[0] if strings else "")
        elif function.startswith("RegEnumKey"):
            target = "names of the subkeys"
        else:
            target = "value %s" % (strings[0] if strings else "(default)")
        return kind, subject, target, "ok" if retval == 0 else "error %d" % (retval or 0)
    target = short(strings[0]) if strings else "?"
    # The launcher's own read of its settings file opens it: a read, not a probe.
    if function.startswith("CreateFile") and target.lower() == "<app>\\app.ini":
        kind = "read"
    if kind == "load":
        return kind, subject, target, "loaded" if retval else "failed"
    return kind, subject, target, "absent" if retval in INVALID else "present"


def trace_launch(program):
    env = dict(os.environ, WINEDEBUG="+relay,+loaddll")
    done = subprocess.run([WINE64, program], env=env, capture_output=True, cwd=os.path.dirname(program))
    trace = done.stderr.decode("latin-1").splitlines()
    return done, launcher_calls(trace, program)


def probe_table(name, program, folders):
    done, calls = trace_launch(program)
    rows = collections.OrderedDict()
    order = 0
    chosen_at = None
    late = []
    for call in calls:
        kind, subject, target, result = describe(call, folders)
        if not kind:
            continue
        order += 1
        # The VM library's load marks the choice; a system DLL that the
        # launcher loads when it needs it (advapi32 for the registry) does not.
        if kind == "load" and chosen_at is None and target.lower().endswith("jvm.dll"):
            chosen_at = order
        elif kind == "probe" and chosen_at is not None:
            late.append(target)
        key = (kind, target.lower()) if kind != "read" else (kind, call["function"], target.lower())
        row = rows.setdefault(key, {"kind": kind, "subject": subject, "call": call["function"], "target": target,
                                    "count": 0, "results": [], "beneath": collections.Counter()})
        row["count"] += 1
        if result not in row["results"]:
            row["results"].append(result)
        row["beneath"].update(call["beneath"])
    probes = [r for r in rows.values() if r["kind"] == "probe"]
    twice = [r["target"] for r in probes if r["count"] > 1]
    out("### %s" % name, "",
        "| kind | call | target | times | result | opened beneath (files, keys) |", "|---|---|---|---|---|---|")
    for r in rows.values():
        out("| %s | %s | `%s` | %d | %s | %d, %d |" % (
            r["kind"], r["call"], r["target"], r["count"], ", ".join(r["results"]),
            r["beneath"]["file"], r["beneath"]["key"]))
    files = sum(1 for r in probes if r["subject"] == "file")
    keys = len(probes) - files
    reads = [r for r in rows.values() if r["call"].startswith("GetPrivateProfile")]
    # The settings file is opened by the launcher's own read of it, or
    # beneath each profile read.
    own = [r for r in rows.values() if r["kind"] == "read" and r["call"].startswith("CreateFile")]
    opened = sum(r["beneath"]["file"] for r in reads) + sum(r["count"] for r in own)
    out("", "%d distinct probes (%d files, %d registry keys), exit code %d; %s; %s. The settings file was read "
        "with the profile reader %d times for %d values, and opened %d times." % (
            len(probes), files, keys, done.returncode if done.returncode < 128 else done.returncode - 256,
            "probes made twice: %s" % ", ".join(twice) if twice else "no probe made twice",
            "probes after the VM library was chosen: %s" % ", ".join(late) if late else
            ("none after the VM library was chosen" if chosen_at else "no VM library chosen"),
            sum(r["count"] for r in reads), len(reads), opened), "")
    return len(probes), twice, late


def part_probes(wine):
    out("## The launcher's own work per launch", "",
        "Counted from Wine's relay trace (`WINEDEBUG=+relay,+loaddll`) of one launch of the x64 `tandem.exe` "
        "(as `App.exe`): every call that its own code makes (the return address lies in its image) to look for, "
        "open or read a file or registry key, with the system calls that opened a file or key beneath it. "
        "A probe asks whether a file or key is there; `<app>` is the program's folder, `<runtime>` the registered "
        "runtime's. The x86 program runs the same code.", "")
    registered = os.path.join(wine, "registered-runtime")
    scenarios = [
        ("none found", os.path.join(wine, "none"), None, []),
        ("a private runtime", os.path.join(wine, "private"), "jre", [("1.8", registered)]),
        ("a registered runtime", os.path.join(wine, "registered"), None, [("1.8", registered)]),
    ]
    lay_out_runtime(registered)
    failures = []
    for name, folder, private, registry in scenarios:
        program = lay_out_program(folder, os.path.join(folder, private) if private else None)
        lines = ["REGEDIT4", "", "[-HKEY_LOCAL_MACHINE\\Software\\JavaSoft]", ""]
        for version, home in registry:
            lines += ["[HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment\\%s]" % version,
                      '"JavaHome"="%s"' % winrun.windows_path(home).replace("\\", "\\\\"), ""]
        winrun.import_registry("\r\n".join(lines) + "\r\n", folder)
        folders = [(winrun.windows_path(folder) + "\\", "<app>\\"),
                   (winrun.windows_path(registered) + "\\", "<runtime>\\")]
        count, twice, late = probe_table("With %s" % name, program, folders)
        if twice or late:
            failures.append(name)
        if count == 0:
            failures.append("%s (no probe seen: the trace was not read)" % name)
    goal("no probe made twice, none after the VM library is chosen", "broken: " + ", ".join(failures)
         if failures else "kept in all three launches", "kept", not failures)


# --- Java -----------------------------------------------------------------

def jdk(home):
    info = {}
    try:
        with open(os.path.join(home, "release")) as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                info[key] = value.strip('"')
    except OSError:
        return None
    if not os.path.isfile(os.path.join(home, "lib", "server", "libjvm.so")):
        return None
    version = info.get("JAVA_VERSION", "0")
    major = int(re.match(r"(?:1\.)?(\d+)", version).group(1))
    label = info.get("IMPLEMENTOR_VERSION") or "OpenJDK " + info.get("JAVA_RUNTIME_VERSION", version)
    return {"home": home, "major": major, "label": label, "libjvm": os.path.join(home, "lib", "server", "libjvm.so"),
            "java": os.path.join(home, "bin", "java")}


def jdks():
    """OpenJDK 17 and the newest JDK installed beside it (when newer)."""
    found = {}
    for home in sorted(glob.glob("/usr/lib/jvm/*")):
        info = jdk(os.path.realpath(home))
        if info:
            found[info["home"]] = info
    chosen = []
    base = found.get(os.path.realpath(BASE_JDK))
    if base:
        chosen.append(base)
    newest = max(found.values(), key=lambda j: j["major"], default=None)
    if newest and (not base or newest["major"] > base["major"]):
        chosen.append(newest)
    return chosen


# The busy program's stages: the features of an application, each with a
# class, a model class, an enum and two lambdas of its own (five classes).
STAGES = 47
STAGE_SOURCE = """package busy.stages;

import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;

public final class Stage%(n)02d implements Stage {
    enum Kind { ALPHA, BETA, GAMMA }

    static final class Item {
        final String name;
        final int value;

        Item(String name, int value) {
            this.name = name;
            this.value = value;
        }
    }

    @Override
    public String apply(String input) {
        List<Item> items = new ArrayList<>();
        for (int i = 0; i < 3; i++) items.add(new Item(input + i, i * %(n)d));
        return items.stream().filter(item -> item.value %% 2 == 0).map(item -> item.name)
                .collect(Collectors.joining("+")) + Kind.values()[%(n)d %% 3].name().charAt(0);
    }
}
"""


def write_stages(busy_folder):
    """The busy program's stages, beside its Main.java: Stage, StageNN and Stages.all()."""
    folder = os.path.join(busy_folder, "stages")
    os.makedirs(folder, exist_ok=True)
    files = {"Stage.java": "package busy.stages;\n\npublic interface Stage {\n    String apply(String input);\n}\n",
             "Stages.java": "package busy.stages;\n\npublic final class Stages {\n    private Stages() {}\n\n"
                            "    public static Stage[] all() {\n        return new Stage[] {%s};\n    }\n}\n" % (
                                ", ".join("new Stage%02d()" % n for n in range(STAGES)))}
    for n in range(STAGES):
        files["Stage%02d.java" % n] = STAGE_SOURCE % {"n": n}
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    return [os.path.join(folder, name) for name in files]


def build_jars():
    """hello.jar (the sample) and busy.jar, and busy2.jar: the busy program's next edition."""
    javac = os.path.join(BASE_JDK, "bin", "javac")
    if not os.path.exists(javac):
        javac = shutil.which("javac")
    if not javac:
        raise RuntimeError("javac not found: install a JDK")
    jar_tool = os.path.join(os.path.dirname(javac), "jar")
    java_dir = os.path.join(WORK, "java")
    shutil.rmtree(java_dir, ignore_errors=True)
    edition1, edition2 = os.path.join(java_dir, "edition1"), os.path.join(java_dir, "edition2")
    shutil.copytree(os.path.join(ROOT, "bench", "java"), edition1)
    shutil.copytree(os.path.join(ROOT, "bench", "java"), edition2)
    edition_file = os.path.join(edition2, "busy", "Edition.java")
    text = open(edition_file).read()
    if '"edition 1"' not in text:
        raise RuntimeError("Edition.java does not name edition 1")
    with open(edition_file, "w") as f:
        f.write(text.replace('"edition 1"', '"edition 2"'))
    jars = {}
    for name, sources in (("hello", [os.path.join(ROOT, "samples", "hello", "src", "hello", "Main.java")]),
                          ("busy", glob.glob(os.path.join(edition1, "busy", "*.java")) +
                           write_stages(os.path.join(edition1, "busy"))),
                          ("busy2", glob.glob(os.path.join(edition2, "busy", "*.java")) +
                           write_stages(os.path.join(edition2, "busy")))):
        classes = os.path.join(java_dir, name + "-classes")
        subprocess.run([javac, "--release", "11", "-encoding", "UTF-8", "-d", classes] + sources, check=True)
        jars[name] = os.path.join(java_dir, name + ".jar")
        subprocess.run([jar_tool, "--create", "--file", jars[name], "-C", classes, "."], check=True)
    return jars


def command_line(*argv):
    """A command line that hyperfine -N and run_once split back into argv."""
    return shlex.join(argv)


def launcher_command(j, jar, main, *options):
    argv = [CONTRACT, j["libjvm"], jar, main]
    for option in options:
        argv += ["--opt", option]
    return command_line(*argv + ["--"])


def java_command(j, jar, main):
    return command_line(j["java"], "-cp", jar, main)


def run_once(command, env):
    done = subprocess.run(shlex.split(command), env=env, capture_output=True, text=True, timeout=300)
    return done.returncode, done.stdout, done.stderr


def loaded_classes(j, jar, main, env):
    _, stdout, _ = run_once(command_line(j["java"], "-Xlog:class+load", "-cp", jar, main), env)
    return sum(1 for line in stdout.splitlines() if "[class,load]" in line)


def part_real_jvm(java_kits, jars, env):
    out("## Time to the end of main with a real Java VM (machine-dependent)", "",
        "The launcher core's native build (the contract launcher: `JavaLauncher::run` against `libjvm.so`, the "
        "same JNI sequence as on Windows) against the JDK's own `java`, same JVM, same class path, no other "
        "options; %d runs each, interleaved per JDK. Wall time of the whole process: main returns at once, "
        "so this is the time to the end of main plus the VM's shutdown, which both pay. The CPU time (user "
        "and system) of the process is less disturbed by other work on the machine." % RUNS, "",
        "| JDK | program | classes loaded | launcher | `java` | ratio of medians | CPU time ratio |",
        "|---|---|---|---|---|---|---|")
    for j in java_kits:
        commands = {}
        for program, main in (("hello", "hello.Main"), ("busy", "busy.Main")):
            for who, command in (("launcher", launcher_command(j, jars[program], main)),
                                 ("java", java_command(j, jars[program], main))):
                code, stdout, stderr = run_once(command, env)
                if code != 0 or not stdout:
                    raise RuntimeError("%s failed (%d): %s %s" % (command, code, stdout, stderr))
                commands["%s %s" % (who, program)] = command
        t = interleaved(commands, env=env)
        for program, main in (("hello", "hello.Main"), ("busy", "busy.Main")):
            launcher, java = t["launcher " + program], t["java " + program]
            r = ratio(launcher, java)
            out("| %s | %s | %d | %s | %s | **%.3f** | %.3f |" % (
                j["label"], main, loaded_classes(j, jars[program], main, env), launcher.cell(), java.cell(), r,
                cpu_ratio(launcher, java)))
            goal("%s, %s: launcher against `java`" % (j["label"], main), "%.3f" % r, "≤ %.2f" % JVM_RATIO_GOAL,
                 r <= JVM_RATIO_GOAL)
    if len(java_kits) < 2:
        out("", "Skipped: no JDK newer than %s is installed." % (java_kits[0]["label"] if java_kits else "17"))
    out("")


def digest(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def vm_messages(text):
    """The VM's warnings and errors, without their time stamps and with paths
    taken from the bench's work folder."""
    lines = [line for line in text.splitlines() if re.match(r"^\[[\d.]+s\]\[(warning|error)", line)
             or line.startswith("Error occurred") or line.startswith("Unable to")]
    return [re.sub(r"^\[[\d.]+s\]", "", line).replace(WORK + os.sep, "") for line in lines]


def part_fast_start(j, jars, env):
    out("## Fast start (machine-dependent)", "",
        "The busy program on %s through the launcher core's native build: plain, with a class-data sharing "
        "archive (`-XX:+AutoCreateSharedArchive -XX:SharedArchiveFile=busy.jsa`, made by an earlier start) and "
        "with an AOT cache (made by one training start with `-XX:AOTCacheOutput=busy.aot`, then used with "
        "`-XX:AOTCache=busy.aot`); %d runs each, interleaved." % (j["label"], RUNS), "")
    fast = os.path.join(WORK, "fast")
    shutil.rmtree(fast, ignore_errors=True)
    os.makedirs(fast)
    jar = os.path.join(fast, "busy.jar")
    shutil.copyfile(jars["busy"], jar)
    jsa, aot = os.path.join(fast, "busy.jsa"), os.path.join(fast, "busy.aot")
    cds = ("-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=" + jsa)
    plain_cmd = launcher_command(j, jar, "busy.Main")
    cds_cmd = launcher_command(j, jar, "busy.Main", *cds)
    aot_cmd = launcher_command(j, jar, "busy.Main", "-XX:AOTCache=" + aot)
    has_aot = j["major"] >= 25
    run_once(cds_cmd, env)
    if not os.path.exists(jsa):
        raise RuntimeError("the class-data sharing archive was not made: %s" % cds_cmd)
    commands = {"plain": plain_cmd, "cds": cds_cmd}
    if has_aot:
        code, stdout, stderr = run_once(launcher_command(j, jar, "busy.Main", "-XX:AOTCacheOutput=" + aot), env)
        if code != 0 or not os.path.exists(aot):
            raise RuntimeError("the AOT cache was not made (%d): %s %s" % (code, stdout, stderr))
        commands["aot"] = aot_cmd
    t = interleaved(commands, env=env)
    out("| start | median (middle half) | against the plain start | CPU time against the plain start |",
        "|---|---|---|---|",
        "| plain | %s | 1 | 1 |" % t["plain"].cell(),
        "| class-data sharing archive (JDK 19+) | %s | **%.3f** | %.3f |" % (
            t["cds"].cell(), ratio(t["cds"], t["plain"]), cpu_ratio(t["cds"], t["plain"])))
    if has_aot:
        r = ratio(t["aot"], t["plain"])
        out("| AOT cache (JDK 25+) | %s | **%.3f** (goal ≤ %.2f) | %.3f |" % (
            t["aot"].cell(), r, AOT_RATIO_GOAL, cpu_ratio(t["aot"], t["plain"])))
        goal("busy program with the AOT cache against its plain start", "%.3f" % r, "≤ %.2f" % AOT_RATIO_GOAL,
             r <= AOT_RATIO_GOAL)
    else:
        out("| AOT cache | skipped: %s is older than JDK 25 | | |" % j["label"])
        goal("busy program with the AOT cache against its plain start", "skipped (no JDK 25+)",
             "≤ %.2f" % AOT_RATIO_GOAL, None)
    out("")
    stale_and_missing(j, jars, env, jar, plain_cmd, has_aot)


def stale_and_missing(j, jars, env, jar, plain_cmd, has_aot):
    """A cache that is missing, or was made for the jar before it changed: what
    each start then costs, what the VM says and what it does with the file."""
    work = os.path.join(WORK, "stale")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    stale_jar = os.path.join(work, "busy.jar")
    shutil.copyfile(jars["busy"], stale_jar)
    stale_jsa, stale_aot = os.path.join(work, "busy.jsa"), os.path.join(work, "busy.aot")
    cds_opts = lambda path: ("-XX:+AutoCreateSharedArchive", "-XX:SharedArchiveFile=" + path)  # noqa: E731
    run_once(launcher_command(j, stale_jar, "busy.Main", *cds_opts(stale_jsa)), env)
    if has_aot:
        run_once(launcher_command(j, stale_jar, "busy.Main", "-XX:AOTCacheOutput=" + stale_aot), env)
    saved_jsa = stale_jsa + ".made-for-edition-1"
    shutil.copyfile(stale_jsa, saved_jsa)
    # The update: the next edition of the jar, with its own size and time.
    shutil.copyfile(jars["busy2"], stale_jar)
    os.utime(stale_jar)
    missing_jsa = os.path.join(work, "missing.jsa")

    cases = [  # name, command, what to do before each timed run
        ("plain start", plain_cmd, None),
        ("archive missing (the first start makes it)", launcher_command(j, jar, "busy.Main", *cds_opts(missing_jsa)),
         command_line("rm", "-f", missing_jsa)),
        ("archive stale (the jar changed)", launcher_command(j, stale_jar, "busy.Main", *cds_opts(stale_jsa)),
         command_line("cp", saved_jsa, stale_jsa)),
    ]
    if has_aot:
        cases += [
            ("AOT cache missing",
             launcher_command(j, jar, "busy.Main", "-XX:AOTCache=" + os.path.join(work, "none.aot")), None),
            ("AOT cache stale (the jar changed)",
             launcher_command(j, stale_jar, "busy.Main", "-XX:AOTCache=" + stale_aot), None),
        ]
    # What each case prints and does, from one start of it.
    seen = {}
    for name, command, prepare in cases:
        if prepare:
            subprocess.run(shlex.split(prepare), check=True)
        files = [p for p in (missing_jsa, stale_jsa, stale_aot) if p in command]
        before = {p: digest(p) for p in files}
        code, stdout, stderr = run_once(command, env)
        after = {p: digest(p) for p in files}
        edition = "edition 2" if "edition 2" in stdout else "edition 1" if "edition 1" in stdout else "no output"
        changed = [os.path.basename(p) for p in files if before[p] != after[p]]
        seen[name] = (code, vm_messages(stdout + "\n" + stderr), edition, changed)
    runs = max(10, RUNS // 2)
    t = interleaved(dict((name, command) for name, command, _ in cases), runs=runs, env=env,
                    prepare=dict((name, prepare) for name, _, prepare in cases if prepare), failing=True)
    out("### When the archive or the cache is missing or stale", "",
        "Each case on %s, %d runs each, interleaved; a stale file is put back before each run, a missing one "
        "removed. \"Runs\" tells which edition of the busy program main printed: the jar holds edition 2 after "
        "the change." % (j["label"], runs), "",
        "| case | median (middle half) | against plain | exit | runs | file written | what the VM prints |",
        "|---|---|---|---|---|---|---|")
    for name, _, _ in cases:
        code, messages, edition, changed = seen[name]
        printed = "<br>".join("`%s`" % m.replace("|", "\\|") for m in messages) if messages else "nothing"
        out("| %s | %s | %.3f | %d | %s | %s | %s |" % (
            name, t[name].cell(), ratio(t[name], t["plain start"]), code, edition,
            ", ".join(changed) if changed else "no", printed))
    # An archive that cannot be written where it is kept.
    unwritable = os.path.join(work, "no-such-folder", "busy.jsa")
    code, stdout, stderr = run_once(launcher_command(j, jar, "busy.Main", *cds_opts(unwritable)), env)
    messages = vm_messages(stdout + "\n" + stderr)
    out("", "An archive kept where it cannot be written (`-XX:SharedArchiveFile=` in a folder that does not "
        "exist): main %s, then the process ends with exit code %d; the VM prints %s." % (
            "ran" if "edition 1" in stdout else "did not run", code,
            "; ".join("`%s`" % m for m in messages) if messages else "nothing"), "")


# --- the Fast Start setting --------------------------------------------------

class Marked:
    """The runs of one command: the time to main (when main says "main"
    first) and the time to the end of the process."""

    def __init__(self, to_main, to_exit, cpu):
        self.main = Timing(to_main, cpu) if to_main else None
        self.exit = Timing(to_exit, cpu)


def timed(commands, env, runs=RUNS, prepare=None, marked=(), after=None):
    """Runs each command (name: argv), one run of each per round, the order
    turning by one every round; prepare (name: function) runs untimed before
    each run of that command, after (name: function) untimed after it; the
    commands in marked print "main" first.
    Every run must end with 0 and print nothing on standard error. Returns
    name: Marked."""
    names = list(commands)
    to_main, to_exit, cpu = ({n: [] for n in names} for _ in range(3))

    def run(name, keep):
        if prepare and name in prepare:
            prepare[name]()
        start = time.perf_counter()
        child = subprocess.Popen(commands[name], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        first = child.stdout.readline()
        reached = time.perf_counter()
        rest, err = child.stdout.read(), child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
        ended = time.perf_counter()
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0 or err or (name in marked and first != b"main\n") or not (first + rest).strip():
            raise RuntimeError("%s: exit %d, %r %r %r" % (" ".join(commands[name]), child.returncode, first, rest,
                                                          err))
        if after and name in after:
            after[name]()
        if keep:
            to_main[name].append(reached - start)
            to_exit[name].append(ended - start)
            cpu[name].append(usage.ru_utime + usage.ru_stime)

    for name in names:
        run(name, False)
    for round_ in range(runs):
        turn = round_ % len(names)
        for name in names[turn:] + names[:turn]:
            run(name, True)
    return {n: Marked(to_main[n] if n in marked else None, to_exit[n], cpu[n]) for n in names}


def settle(folder):
    """Waits until no start or background assembler holds a lock in folder."""
    import fcntl
    for lock in glob.glob(os.path.join(folder, "*.lock")):
        with open(lock) as f:
            fcntl.flock(f, fcntl.LOCK_EX)
            fcntl.flock(f, fcntl.LOCK_UN)


def fast_command(libjvm, jar, main, mode, folder, *arguments):
    return [CONTRACT, libjvm, jar, main, "--fast-start", mode, "--cache", folder, "--"] + list(arguments)


def starts_until_cached(argv, folder, env):
    """Starts argv until the launcher's trace says it used a cache; each
    start must print what main prints and nothing else. The number of
    starts (0: not within six)."""
    trace = os.path.join(WORK, "fast-start-trace.log")
    for count in range(1, 7):
        if os.path.exists(trace):
            os.remove(trace)
        done = subprocess.run(argv, env=dict(env, TANDEM_TRACE=trace), capture_output=True, timeout=300)
        if done.returncode != 0 or done.stderr or not done.stdout.strip():
            raise RuntimeError("%s: exit %d, %r %r" % (" ".join(argv), done.returncode, done.stdout, done.stderr))
        settle(folder)
        if "fast start cache: " in open(trace, errors="replace").read():
            return count
    return 0


def part_fast_start_setting(java_kits, jars, env):
    out("## Fast Start (machine-dependent)", "",
        "The `Fast Start` setting, through the launcher core's native build (the contract launcher with "
        "`--fast-start`, the step that the setting runs) against the real VMs: the busy program (its start loads "
        "some 1,600 classes, 240 of them its own) and the tiny one, each against its plain start through the "
        "same launcher, %d runs each, interleaved per JDK. The first start trains with an empty cache folder "
        "before each run, and as it ends has the runtime's `java` make the cache in the background, which the bench "
        "waits for before the next run; a later start finds the cache that earlier starts made. \"After the jar "
        "changed\": the folder holds the cache of "
        "the jar's first edition, and the jar is the second edition. \"Linked\": a runtime made by `jlink` "
        "without `--generate-cds-archive` (no archive of its own). The busy program prints \"main\" first, "
        "which gives the time to main; the whole run ends with the process." % RUNS, "",
        "| JDK | start | starts to make the cache | to main | against plain | whole run | against plain | goal |",
        "|---|---|---|---|---|---|---|---|")
    for j in java_kits:
        work = os.path.join(WORK, "setting-%d" % j["major"])
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        jar, changed_jar = os.path.join(work, "busy.jar"), os.path.join(work, "changed", "busy.jar")
        os.makedirs(os.path.dirname(changed_jar))
        shutil.copyfile(jars["busy"], jar)
        shutil.copyfile(jars["busy"], changed_jar)
        folder = lambda name: os.path.join(work, name)  # noqa: E731
        linked = os.path.join(work, "linked")
        subprocess.run([os.path.join(j["home"], "bin", "jlink"), "--add-modules", "java.base,java.xml,java.logging",
                        "--no-header-files", "--no-man-pages", "--output", linked], check=True,
                       stdout=subprocess.DEVNULL)
        linked_libjvm = os.path.join(linked, "lib", "server", "libjvm.so")
        commands = {
            "plain": [CONTRACT, j["libjvm"], jar, "busy.Main", "--", "--mark"],
            "java": [j["java"], "-cp", jar, "busy.Main", "--mark"],
            "first": fast_command(j["libjvm"], jar, "busy.Main", "auto", folder("first"), "--mark"),
            "later": fast_command(j["libjvm"], jar, "busy.Main", "auto", folder("later"), "--mark"),
            "changed": fast_command(j["libjvm"], changed_jar, "busy.Main", "auto", folder("changed"), "--mark"),
            "tiny plain": [CONTRACT, j["libjvm"], jars["hello"], "hello.Main", "--"],
            "tiny later": fast_command(j["libjvm"], jars["hello"], "hello.Main", "auto", folder("tiny")),
            "linked plain": [CONTRACT, linked_libjvm, jar, "busy.Main", "--", "--mark"],
            "linked later": fast_command(linked_libjvm, jar, "busy.Main", "auto", folder("linked-cache"), "--mark"),
        }
        if j["major"] >= 25:
            commands["aot first"] = fast_command(j["libjvm"], jar, "busy.Main", "aot", folder("aot-first"), "--mark")
            commands["aot later"] = fast_command(j["libjvm"], jar, "busy.Main", "aot", folder("aot"), "--mark")
        needed = {}
        for name in ("later", "changed", "tiny later", "linked later", "aot later"):
            if name in commands:
                needed[name] = starts_until_cached(commands[name], commands[name][7], env)
        # The update: the second edition in place of the jar, its own size and time.
        shutil.copyfile(jars["busy2"], changed_jar)
        os.utime(changed_jar)
        needed["changed"] = starts_until_cached(commands["changed"], folder("changed"), env)
        fresh = lambda path: (lambda: shutil.rmtree(path, ignore_errors=True))  # noqa: E731
        # The background assembly that a first start leaves ends before the
        # next run starts: it would share the machine with that run.
        t = timed(commands, env, prepare={"first": fresh(folder("first")), "aot first": fresh(folder("aot-first"))},
                  marked=[n for n in commands if "tiny" not in n],
                  after={"first": lambda: settle(folder("first")), "aot first": lambda: settle(folder("aot-first"))})
        rows = [  # name, label, its plain start, the goal of its whole run, of its time to main
            ("plain", "plain", None, None, None),
            ("java", "the runtime's `java`, no cache", None, None, None),
            ("first", "auto: the first start (trains)", "plain", FIRST_WHOLE_GOAL, FIRST_TO_MAIN_GOAL),
            ("later", "auto: a later start", "plain", AUTO_LATER_GOAL, None),
            ("later", "auto: a later start, against the runtime's `java` without a cache", "java", AUTO_LATER_GOAL,
             None),
            ("changed", "auto: after the jar changed", "plain", AUTO_LATER_GOAL, None),
            ("aot first", "aot: the first start (records)", "plain", None, None),
            ("aot later", "aot: a later start", "plain", AOT_LATER_GOAL, None),
            ("tiny plain", "the tiny program, plain", None, None, None),
            ("tiny later", "the tiny program, auto: a later start", "tiny plain", TINY_GOAL, None),
            ("linked plain", "linked runtime, plain", None, None, None),
            ("linked later", "linked runtime, auto: a later start", "linked plain", AUTO_LATER_GOAL, None),
        ]
        for name, label, base, whole_goal, main_goal in rows:
            if name not in t:
                continue
            m = t[name]
            cells = [j["label"], label, str(needed.get(name, "")) if base else ""]
            for kind, wanted in (("main", main_goal), ("exit", whole_goal)):
                timing = getattr(m, kind)
                base_timing = getattr(t[base], kind) if base else None
                if not timing:
                    cells += ["", ""]
                    continue
                r = ratio(timing, base_timing) if base_timing else None
                cells += [timing.cell(), "**%.3f**" % r if wanted else "%.3f" % r if r else "1"]
                if wanted:
                    figure = "%s, Fast Start: %s, %s" % (j["label"], label, "to main" if kind == "main" else
                                                          "whole run")
                    goal(figure, "%.3f" % r, "≤ %.2f" % wanted, r <= wanted)
            goals_text = ", ".join("%s ≤ %.2f" % (k, w) for k, w in (("to main", main_goal), ("whole", whole_goal))
                                   if w)
            out("| %s |" % " | ".join(cells + [goals_text]))
        expected = {"later": 2, "changed": 2, "tiny later": 2, "linked later": 2, "aot later": 2}
        goal("%s, Fast Start: starts until the cache is used (auto, after the jar changed, tiny, linked%s)" % (
            j["label"], ", aot" if "aot later" in needed else ""),
            ", ".join(str(needed[n]) for n in expected if n in needed),
            ", ".join(str(expected[n]) for n in expected if n in needed),
            all(needed[n] == expected[n] for n in expected if n in needed))
        shutil.rmtree(work, ignore_errors=True)
    out("")


def part_key_cost(j):
    """What fast start's key costs a start: each jar's central directory,
    its manifest (for the jars that its Class-Path names) and its stamp."""
    work = os.path.join(WORK, "key")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    import random
    import zipfile
    generator = random.Random(1)
    jars = []
    for index in range(100):
        jars.append(os.path.join(work, "lib%03d.jar" % index))
        with zipfile.ZipFile(jars[-1], "w", zipfile.ZIP_DEFLATED) as jar:
            jar.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nCreated-By: bench\r\n\r\n")
            for entry in range(300):
                jar.writestr("org/lib%03d/pkg%d/Class%04d.class" % (index, entry % 7, entry),
                             bytes(generator.randrange(256) for _ in range(200)))
    times = {}
    for label, class_path in (("1 jar", jars[:1]), ("100 jars", jars)):
        runs = [float(subprocess.run([CONTRACT_OPTIMISED, "--time-key", "200", j["libjvm"], ":".join(class_path)],
                                     check=True, capture_output=True, text=True).stdout) for _ in range(5)]
        times[label] = statistics.median(runs) / 1000
    out("## Fast start's key (machine-dependent)", "",
        "The key of a cache, computed as each start with `Fast Start` computes it, by the launcher core built "
        "natively with -O2: for each jar its stamp, its central directory (read from its end) and its manifest "
        "(for the jars its `Class-Path` names). Jars of 300 deflated entries of 200 bytes each, with a "
        "manifest; the median of 5 runs, each the median of 200 computations, with the files in the page cache. "
        "Most of it is the system calls: six for each jar (open, its size and time, three reads, close).", "",
        "| class path | the key |", "|---|---|")
    for label, ms in times.items():
        out("| %s | %.2f ms |" % (label, ms))
    out("")
    goal("Fast Start: the key of a class path of 100 jars", "%.2f ms" % times["100 jars"], "≤ %.1f ms" % KEY_GOAL_MS,
         times["100 jars"] <= KEY_GOAL_MS)
    shutil.rmtree(work, ignore_errors=True)


# --- results --------------------------------------------------------------

def stamp(java_kits):
    compilers = "; ".join(first_line([c, "--version"]) for c in (
        "i686-w64-mingw32-g++-win32", "x86_64-w64-mingw32-g++-win32", "g++"))
    cpu = "unknown CPU"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    load = os.getloadavg()
    busy = load[0] > os.cpu_count()
    if busy:
        print("bench: the machine is busy (load average %.1f on %d cores): the timings will be spread wide" % (
            load[0], os.cpu_count()))
    return ["Measured %s by `bench/run` on %d cores (%s), load average %s at the start%s." % (
        datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"), os.cpu_count(), cpu,
        " ".join("%.2f" % x for x in load),
        ": a busy machine, whose timings spread wider than the timing goals" if busy else ""), "",
        "- compilers: %s" % compilers,
        "- JDKs: %s" % ("; ".join("%s (`%s`)" % (j["label"], j["home"]) for j in java_kits) or "none"),
        "- %s; %s" % (first_line([WINE64, "--version"]), first_line(["hyperfine", "--version"])), ""]


def update_readme(measured, table):
    """Puts the goals table into the README, between its two marker lines."""
    try:
        with open(README) as f:
            text = f.read()
    except OSError:
        return
    start, end = text.find(README_START), text.find(README_END)
    if start < 0 or end < start:
        print("bench: the README has no %s ... %s block; not updated" % (README_START, README_END))
        return
    block = [README_START, measured, ""] + [line for line in table if line] + [""]
    with open(README, "w") as f:
        f.write(text[:start] + "\n".join(block) + text[end:])


def main():
    os.makedirs(WORK, exist_ok=True)
    java_kits = jdks()
    env = clean_env()
    header = ["# Size and speed", ""] + stamp(java_kits)
    part_sizes()
    wine = os.path.join(WORK, "wine")
    shutil.rmtree(wine, ignore_errors=True)
    with WinePrefix():
        part_wine_startup(wine)
        part_probes(wine)
    if java_kits:
        jars = build_jars()
        part_real_jvm(java_kits, jars, env)
        part_fast_start_setting(java_kits, jars, env)
        part_key_cost(java_kits[0])
        newest = java_kits[-1]
        if newest["major"] >= 19:
            part_fast_start(newest, jars, env)
        else:
            out("## Fast start", "", "Skipped: no JDK 19 or later is installed.", "")
            goal("busy program with the AOT cache against its plain start", "skipped (no JDK 25+)",
                 "≤ %.2f" % AOT_RATIO_GOAL, None)
    else:
        out("## Real Java VM", "", "Skipped: no JDK under /usr/lib/jvm.", "")
    summary = ["## Goals", "", "| figure | measured | goal | met |", "|---|---|---|---|"]
    for figure, value, wanted, met in goals:
        summary.append("| %s | %s | %s | %s |" % (figure, value, wanted,
                                                  "skipped" if met is None else "yes" if met else "**no**"))
    summary.append("")
    text = "\n".join(header + summary + report).rstrip() + "\n"
    with open(RESULTS, "w") as f:
        f.write(text)
    update_readme(header[2], summary[2:])
    print(text)
    missed = [g for g in goals if g[3] is False]
    print("bench: %d goals met, %d missed, %d skipped; results in %s" % (
        sum(1 for g in goals if g[3]), len(missed), sum(1 for g in goals if g[3] is None),
        os.path.relpath(RESULTS, os.getcwd())))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
