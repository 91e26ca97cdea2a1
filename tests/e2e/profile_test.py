"""The launcher's settings reader against the system's profile reader, under
Wine on one build.

    profile_test.py ARCH [CASE-NAME-SUBSTRING]

Each case is the bytes of one settings file. profile_probe.exe reads every file
with GetPrivateProfileStringW and as the launcher reads its settings file, for
the same sections and keys (see tests/tools/profile_probe.cpp), and prints
whether each value came out the same. A case lists the queries where the two
are meant to differ (where the launcher reads more than the profile reader,
or where Wine and Windows disagree); every other value must be the same.
Prints "N passed, N failed".
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import winrun  # noqa: E402

# The probe's queries, by index: (section, key).
QUERIES = [("s", "k"), ("s", "Main Class"), ("Class Path", "Class Path"), ("t", "k"), ("s", "k2"), ("S", "K")]
S_K = {0, 5}  # the queries that find [s] k


def ansi(text):
    return text.encode("latin-1")


def utf16(text, big=False):
    return b"\xfe\xff" + text.encode("utf-16-be") if big else b"\xff\xfe" + text.encode("utf-16-le")


class Case:
    def __init__(self, name, data, differ=()):
        self.name = name
        self.data = data if isinstance(data, bytes) else ansi(data)
        self.differ = set(differ)


LONG = "x" * 100000
CASES = [
    # Names and blanks.
    Case("a value", "[s]\r\nk=v\r\n"),
    Case("names without regard to case", "[S]\r\nK=v\r\n[CLASS PATH]\r\nclass path=c\r\n"),
    Case("blanks around names and values", "  [s]  \r\n \t k \t = \t v  w \t \r\n\tMain   Class = m\r\n"),
    Case("blanks inside the brackets", "[ s ]\r\nk=v\r\n"),
    Case("tab to CR, ^Z and space are blanks, no-break space is not",
         "[s]\x0b\r\n\x1ak\x0c=\x1a v\x0b\r\nk2=\xa0w\xa0\r\n"),
    Case("a key of spaces inside its name", "[s]\r\nMain Class=m\r\nMainClass=n\r\n"),
    # Quotes.
    Case("double quotes around the value", '[s]\r\nk="v w"\r\nk2=""\r\n'),
    Case("single quotes around the value", "[s]\r\nk='v w'\r\nk2=''\r\n"),
    Case("quotes that do not match", "[s]\r\nk=\"v'\r\nk2='v\"\r\n"),
    Case("one quote alone", '[s]\r\nk="\r\nk2=\'\r\n'),
    Case("quotes inside the value", '[s]\r\nk=a "b" c\r\nk2="a" "b"\r\n'),
    Case("quotes with blanks around them", '[s]\r\nk=  "v"  \r\n'),
    # Which key, which section.
    Case("the first of duplicate keys", "[s]\r\nk=1\r\nk=2\r\n"),
    Case("only the first section of a name", "[s]\r\nk=1\r\n[t]\r\nk=t\r\n[s]\r\nk=2\r\nk2=second\r\n"),
    Case("keys before any section", "k=v\r\n[s]\r\nk2=w\r\n"),
    Case("an empty section", "[s]\r\n[t]\r\nk=t\r\n"),
    Case("comments", ";k=c\r\n[s]\r\n;k=c\r\n# k2=d\r\nk=v\r\n; [t]\r\n"),
    Case("a line without '=' is a key without a value", "[s]\r\nk\r\nk=v\r\nk2 \r\n"),
    Case("'=' in the value, and a line that starts with '='", "[s]\r\nk==v=w\r\n=x\r\nk2 = = \r\n"),
    # Section lines.
    Case("text after the closing bracket", "[s] ; a comment\r\nk=v\r\n[t]x=y\r\nk=t\r\n"),
    Case("the last bracket closes", "[s]]\r\nk=v\r\n[t]u]\r\nk=w\r\n"),
    Case("no closing bracket: a key line", "[s]\r\n[t\r\nk=v\r\n"),
    Case("an empty section name", "[]\r\nk=v\r\n[s]\r\nk=w\r\n"),
    # Line ends and lengths.
    Case("CR alone", "[s]\rk=v\rk2=w"),
    Case("LF alone", "[s]\nk=v\nk2=w\n"),
    Case("mixed and repeated line ends", "[s]\n\r\n\rk=v\r\r\n\nk2=w"),
    Case("no last line end", "[s]\r\nk=v"),
    Case("an empty file", ""),
    Case("blanks alone", " \r\n\t\r\n"),
    Case("a line of 100,000 characters", "[s]\r\nk=" + LONG + "\r\n"),
    Case("5,000 sections before the one read", "".join("[x%d]\r\nk=%d\r\n" % (i, i) for i in range(5000))
         + "[s]\r\nk=v\r\n"),
    # Encodings that the profile reader reads.
    Case("ANSI outside ASCII", "[s]\r\nk=Caf\xe9 \xa3\r\nk2=\x80\r\n"),
    Case("UTF-16 with a mark", utf16("[s]\r\nk=Caf\xe9 \u0100\r\nk2=\U0001F600\r\n")),
    Case("UTF-16 big-endian with a mark", utf16("[s]\r\nk=Caf\xe9 \u0100\r\n", big=True)),
    Case("UTF-16: a zero unit ends a name and a value", utf16("[s\0x]\r\nk=a\0b\r\nk2\0x=c\r\n")),
    Case("UTF-8 with a mark", b"\xef\xbb\xbf[s]\r\nk=Caf\xc3\xa9 \xc4\x80\r\n"),
    Case("UTF-8 with a mark and invalid bytes", b"\xef\xbb\xbf[s]\r\nk=a\xe2\x82b\xffc\xed\xa0\x80d\r\n"),
    Case("the mark alone", b"\xef\xbb\xbf"),
    # Where the two readers differ on purpose.
    Case("UTF-8 without a mark: the launcher reads UTF-8, Wine's reader ANSI",
         b"[s]\r\nk=Caf\xc3\xa9\r\nk2=ascii\r\n", differ=S_K),
    # Letters outside ASCII that some case mappings fold to ASCII ones (the
    # Kelvin sign to k, the dotted capital I to i, the dotless i to I, the
    # long s to S) are none of the ASCII names.
    Case("names with the Kelvin sign and a dotted capital I", utf16("[s]\r\n\u212a=v\r\nMa\u0130n Class=m\r\n")),
    Case("names with a dotless i and a long s", utf16("[\u017f]\r\nk=v\r\n[s]\r\nMa\u0131n Class=m\r\n")),
]


def main():
    arch = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    cases = [case for case in CASES if only in case.name]
    report = winrun.Report()
    folder = tempfile.mkdtemp(prefix="tandem_profile_")
    try:
        for index, case in enumerate(cases):
            with open(os.path.join(folder, "%d.ini" % index), "wb") as f:
                f.write(case.data)
        probe = os.path.join(winrun.testbin(arch), "profile_probe.exe")
        command = '"%s" "%s" %d' % (winrun.windows_path(probe), winrun.windows_path(folder), len(cases))
        out, err, code = winrun.run(command, folder)
        lines = out.decode("latin-1").splitlines()
        if code != 0:
            report("[%s] the probe ran" % arch, ["exit code %d: %r %r" % (code, lines[-3:], err[-300:])])
            return report.end(arch)
        results = {}
        for line in lines:
            file, query, rest = line.split(" ", 2)
            results[int(file), int(query)] = rest
        for index, case in enumerate(cases):
            problems = []
            for query, (section, key) in enumerate(QUERIES):
                got = results.get((index, query), "missing")
                differs = got.startswith("differ")
                if got == "missing" or differs != (query in case.differ):
                    problems.append("[%s] %s: %s%s" % (section, key, got[:300],
                                                         " (meant to differ)" if query in case.differ else ""))
            report("[%s] %s" % (arch, case.name), problems)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return report.end(arch)


if __name__ == "__main__":
    sys.exit(main())
