#!/usr/bin/env python3
"""lximport.exe under Wine against the Linux lximport, case by case.

Each case runs through both tools, each in a folder of its own holding the
same input files, with the same relative paths where the case allows. The
exit status, standard output and standard error must be equal once every
side's own spelling of a thing (its folder, the form-writing library, a path
given in Windows form) is written as the same placeholder; the files a case
names as outputs must hold the same bytes. A placeholder replaces a value
only where the tool shows it as it was given, so a path the exe rewrote
(backslashes turned into slashes, a drive letter dropped) stays a difference.

  cli_exe_compare.py cases|equivalence NATIVE_LXIMPORT LXIMPORT_EXE LXIMPORT_DLL EXAMPLES_DIR SCRATCH [GOLDEN_DIR]

Exits 77 (skipped) when the native tool has not been built.
"""
import json
import os
import re
import shutil
import subprocess
import sys

from wine_session import start_wine

MODE, NATIVE, EXE, DLL, EXAMPLES, SCRATCH = sys.argv[1:7]
GOLDEN = sys.argv[7] if len(sys.argv) > 7 else ""

# Greek and CJK: outside Windows-1252, the code page of a new Wine prefix.
GREEK = "Δήλωση Παπαδοπούλου"
CJK = "申告書 二〇〇五"
HOST_FOLDER = "Βιβλιοθήκη 図書館"

# What Linux and Windows say for the same failure: no file, no folder.
SYSTEM_WORDS = ["No such file or directory", "File not found", "Path not found"]

# Fixed so that the reviews of the two tools carry the same `made`.
ENV = dict(os.environ, LANG="C.UTF-8", SOURCE_DATE_EPOCH="1136073600", WINEDEBUG="-all")


class Side:
    """One tool, its folder and the spelling of each placeholder there."""

    def __init__(self, name, command, host_name, found_host, incomplete, windows):
        self.name = name
        self.command = command
        self.folder = os.path.join(SCRATCH, name)
        self.host_name = host_name
        self.found_host = found_host
        absolute = ("Z:" + self.folder.replace("/", "\\") + "\\") if windows else self.folder + "/"
        self.values = {
            "abs": absolute,
            "sub": "sub\\" if windows else "sub/",
            "host": host_name,
            "incomplete": incomplete,
            "hostdir": HOST_FOLDER + ("\\" if windows else "/"),
        }

    def arg(self, text):
        for key, value in self.values.items():
            text = text.replace("{" + key + "}", value)
        return text

    def run(self, args, stdin=b""):
        done = subprocess.run(self.command + [self.arg(a) for a in args], input=stdin, cwd=self.folder,
                              env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        return done.returncode, self.normal(done.stdout), self.normal(done.stderr)

    def normal(self, data):
        text = data.decode("utf-8", "surrogateescape")
        # Where the tool names the library it found by itself, it names it by
        # its full path: beside the exe, or beside the Linux tool.
        # Longest first, so that a value inside another is not replaced first.
        pairs = [(self.found_host, "{found}")]
        pairs += sorted(((value, "{" + key + "}") for key, value in self.values.items()), key=lambda p: -len(p[0]))
        for value, token in pairs:
            # JSON and the trace write a backslash doubled, the review page's
            # print header a CSS escape for each separator.
            css = value.replace("\\", "\\00005c").replace("/", "\\00002f")
            text = text.replace(value.replace("\\", "\\\\"), token).replace(css, token).replace(value, token)
        # The system's own words for a failure differ.
        for words in SYSTEM_WORDS:
            text = text.replace(words, "{system words}")
        # Each system names its own interrupt in the exit statuses (Ctrl+C on
        # Windows, the signals on Linux), wrapped where the help wraps it.
        text = re.sub(r"interrupted by (?:SIGINT or SIGTERM|Ctrl\+C, Ctrl\+Break or the\s+console closing)",
                      "{interrupted words}", text)
        return text

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(os.path.join(self.folder, name))


def sides():
    native_dir = os.path.dirname(NATIVE)
    exe_dir = os.path.dirname(EXE)
    build = os.path.dirname(os.path.dirname(native_dir))
    linux = Side("linux", [NATIVE], "liblxform.so", os.path.join(native_dir, "liblxform.so"),
                 os.path.join(build, "src", "liblximport.so"), False)
    windows = Side("windows", ["wine", EXE], "lxform.dll", "Z:" + os.path.join(exe_dir, "lxform.dll").replace("/", "\\"),
                   "Z:" + DLL.replace("/", "\\"), True)
    return linux, windows


def prepare(linux, windows):
    """The same inputs in both folders, packed once by the Linux tool."""
    shutil.rmtree(SCRATCH, ignore_errors=True)
    for side in (linux, windows):
        os.makedirs(os.path.join(side.folder, "sub"))
        os.makedirs(os.path.join(side.folder, "folder"))
    base = linux.folder
    sample = os.path.join(EXAMPLES, "sample-return.json")
    password = os.path.join(EXAMPLES, "sample-password.txt")
    shutil.copy(sample, os.path.join(base, "sample.desc.json"))
    shutil.copy(password, os.path.join(base, "password.txt"))
    small = {"order": False, "layout": False, "swapped": False, "forms": [
        {"code": "FW2", "fields": [{"name": "EIN", "text": "12-3456789"}, {"name": "WAGES", "number": 41250}]},
        {"code": "FW2", "fields": [{"name": "EIN", "text": "98-7654321"}, {"name": "WAGES", "number": 1200}]},
        {"code": "F1099R", "fields": [{"name": "L7", "text": "7"}, {"name": "L1", "number": 5000}]}]}
    with open(os.path.join(base, "small.desc.json"), "w") as f:
        json.dump(small, f)
    packs = [
        ("sample.ret", "sample.desc.json", []),
        ("protected.ret", "sample.desc.json", ["--password-file", "password.txt"]),
        ("small.ret", "small.desc.json", []),
        ("small-variants.ret", "small.desc.json", ["--order", "--layout", "--swapped"]),
        ("small-stored.ret", "small.desc.json", ["--stored"]),
        ("small-protected.ret", "small.desc.json", ["--password-file", "password.txt", "--swapped"]),
    ]
    for output, description, options in packs:
        status, _, err = linux.run(["pack", description, "-o", output] + options)
        if status != 0:
            sys.exit("packing " + output + " failed: " + err)
    whole = linux.read("sample.ret")
    # Cuts in the body fall on a cipher block's end, past the 384-byte header.
    block = lambda keep: 384 + (keep - 384) // 8 * 8
    files = {
        "empty.ret": b"",
        "wrong.txt": b"not-the-password\n",
        "cut-header.ret": whole[:200],
        "cut-head.ret": whole[:block(400)],
        "cut-forms.ret": whole[:block(1000)],
        "bad.desc.json": b'{"forms": [{"code": "FW2", "fields": [{"name": "EIN"}]}]}',
        "not-json.desc.json": b"{ this is not json",
    }
    for name, data in files.items():
        with open(os.path.join(base, name), "wb") as f:
            f.write(data)
    shutil.copy(os.path.join(base, "sample.ret"), os.path.join(base, GREEK + ".ret"))
    shutil.copy(os.path.join(base, "sample.ret"), os.path.join(base, CJK + ".ret"))
    shutil.copy(os.path.join(base, "sample.ret"), os.path.join(base, "sub", "file.ret"))
    shutil.copy(os.path.join(base, "protected.ret"), os.path.join(base, "sub", GREEK + ".ret"))
    for entry in os.listdir(base):
        source = os.path.join(base, entry)
        target = os.path.join(windows.folder, entry)
        if os.path.isdir(source):
            for inner in os.listdir(source):
                shutil.copy(os.path.join(source, inner), os.path.join(target, inner))
        else:
            shutil.copy(source, target)
    # The reference library, copied into a folder with a non-ASCII name.
    for side, library in ((linux, linux.found_host), (windows, os.path.join(os.path.dirname(EXE), "lxform.dll"))):
        os.makedirs(os.path.join(side.folder, HOST_FOLDER))
        shutil.copy(library, os.path.join(side.folder, HOST_FOLDER, side.host_name))


with open(os.path.join(EXAMPLES, "sample-password.txt"), "rb") as password_file:
    PASSWORD = password_file.read()

# (what, arguments, standard input, output files to compare)
CASES = [
    ("version", ["--version"], b"", []),
    ("help", ["help"], b"", []),
    ("help of each command", ["help", "convert"], b"", []),
    ("", ["help", "report"], b"", []),
    ("", ["help", "inspect"], b"", []),
    ("", ["help", "pack"], b"", []),
    ("", ["unpack", "--help"], b"", []),
    ("a command that does not exist", ["conver", "sample.ret"], b"", []),
    ("no command", [], b"", []),
    ("an option that does not exist", ["convert", "sample.ret", "-o", "o.json", "--no-such"], b"", []),
    ("a mistyped option", ["convert", "sample.ret", "-o", "o.json", "--pasword-file", "password.txt"], b"", []),
    ("an option before the command", ["-q", "convert", "sample.ret", "-o", "before.json"], b"", ["before.json"]),
    ("the program alone", [], b"", []),
    ("a command's help", ["help", "batch"], b"", []),
    ("", ["-h", "report"], b"", []),
    ("a range in words", ["batch", "folder", "-o", "outdir", "--timeout", "0"], b"", []),
    # convert
    ("convert", ["convert", "sample.ret", "-o", "out.json"], b"", ["out.json"]),
    ("convert quietly", ["convert", "sample.ret", "-o", "quiet.json", "-q"], b"", ["quiet.json"]),
    ("convert with the table", ["convert", "sample.ret", "-o", "verbose.json", "-v"], b"", ["verbose.json"]),
    ("convert with its report", ["convert", "sample.ret", "-o", "both.json", "--report", "both.report.json"], b"",
     ["both.json", "both.report.json"]),
    ("convert with the html review", ["convert", "sample.ret", "-o", "page.json", "--report", "page.html"], b"",
     ["page.json", "page.html"]),
    ("convert, traced", ["convert", "small.ret", "-o", "traced.json", "--trace"], b"", ["traced.json"]),
    ("convert a protected return", ["convert", "protected.ret", "-o", "p.json", "--password-file", "password.txt"],
     b"", ["p.json"]),
    ("", ["convert", "protected.ret", "-o", "p2.json", "--password-stdin"], PASSWORD, ["p2.json"]),
    ("a missing return", ["convert", "absent.ret", "-o", "o1.json"], b"", []),
    ("a folder as the return", ["convert", "folder", "-o", "o1.json"], b"", []),
    ("an empty return", ["convert", "empty.ret", "-o", "o1.json"], b"", []),
    ("the output's folder missing", ["convert", "sample.ret", "-o", "no/such/o2.json"], b"", []),
    ("the output is a folder", ["convert", "sample.ret", "-o", "folder"], b"", []),
    ("cut in the header", ["convert", "cut-header.ret", "-o", "o3.json"], b"", []),
    ("cut in the head: not a return", ["convert", "cut-head.ret", "-o", "o3.json"], b"", []),
    ("cut in the forms: in part", ["convert", "cut-forms.ret", "-o", "o4.json", "--report", "o4.report.json"], b"",
     ["o4.json", "o4.report.json"]),
    ("the host library missing", ["convert", "sample.ret", "-o", "o5.json", "--host-lib", "absent.lib"], b"", []),
    ("the host library incomplete", ["convert", "sample.ret", "-o", "o5.json", "--host-lib", "{incomplete}"], b"",
     []),
    ("the host library in a non-ASCII folder",
     ["convert", "sample.ret", "-o", "o6.json", "--host-lib", "{hostdir}{host}"], b"", ["o6.json"]),
    ("a wrong password", ["convert", "protected.ret", "-o", "o7.json", "--password-file", "wrong.txt"], b"", []),
    ("no password", ["convert", "protected.ret", "-o", "o7.json"], b"", []),
    ("a password for an unprotected return", ["convert", "sample.ret", "-o", "o7.json", "--password-stdin"],
     b"secret\n", []),
    ("the password file unreadable",
     ["convert", "protected.ret", "-o", "o7.json", "--password-file", "absent.txt"], b"", []),
    ("no output", ["convert", "sample.ret"], b"", []),
    ("two password sources",
     ["convert", "protected.ret", "-o", "o8.json", "--password-stdin", "--password-file", "password.txt"], b"", []),
    ("the output is the return", ["convert", "sample.ret", "-o", "sample.ret"], b"", []),
    ("the report is the output", ["convert", "sample.ret", "-o", "same.json", "--report", "same.json"], b"", []),
    ("the report to the standard output", ["convert", "sample.ret", "-o", "o9.json", "--report", "-"], b"", []),
    ("a report of no known kind", ["convert", "sample.ret", "-o", "o9.json", "--report", "o9.txt"], b"", []),
    # report
    ("report", ["report", "sample.ret", "-o", "r.json"], b"", ["r.json"]),
    ("report as a page", ["report", "sample.ret", "-o", "r.html"], b"", ["r.html"]),
    ("report to the standard output", ["report", "sample.ret", "-o", "-"], b"", []),
    ("", ["report", "small.ret", "-o", "-", "--format", "html", "-v"], b"", []),
    ("report a protected return", ["report", "protected.ret", "-o", "-", "--password-stdin"],
     PASSWORD, []),
    ("report with a wrong password", ["report", "protected.ret", "-o", "rw.json", "--password-file", "wrong.txt"],
     b"", ["rw.json"]),
    ("report a return that is not one", ["report", "cut-head.ret", "-o", "rc.json"], b"", ["rc.json"]),
    ("report --format to a file", ["report", "sample.ret", "-o", "r2.json", "--format", "html"], b"", []),
    ("report of no known kind", ["report", "sample.ret", "-o", "r.txt"], b"", []),
    ("report into a missing folder", ["report", "sample.ret", "-o", "no/such/r.json"], b"", []),
    ("", ["report", "sample.ret", "-o", "{sub}no{sub}r.html"], b"", []),
    ("a report's extension in capitals", ["report", "sample.ret", "-o", "CAPS.HTML"], b"", ["CAPS.HTML"]),
    ("", ["convert", "sample.ret", "-o", "short.json", "--report", "short.htm"], b"", ["short.json", "short.htm"]),
    ("report over its return", ["report", "sample.ret", "-o", "sample.ret"], b"", []),
    # inspect
    ("inspect", ["inspect", "sample.ret"], b"", []),
    ("inspect as JSON", ["inspect", "sample.ret", "--json"], b"", []),
    ("inspect a form", ["inspect", "sample.ret", "--form", "FW2"], b"", []),
    ("", ["inspect", "small-variants.ret", "--json", "--form", "F1099R"], b"", []),
    ("inspect a protected return", ["inspect", "protected.ret", "--password-file", "password.txt"], b"", []),
    ("inspect with a wrong password", ["inspect", "protected.ret", "--password-file", "wrong.txt", "--json"], b"",
     []),
    ("inspect without a password", ["inspect", "protected.ret"], b"", []),
    ("inspect a cut return", ["inspect", "cut-forms.ret", "--json"], b"", []),
    ("inspect what is no return", ["inspect", "cut-header.ret"], b"", []),
    ("inspect a missing file", ["inspect", "absent.ret"], b"", []),
    # pack and unpack
    ("unpack", ["unpack", "sample.ret"], b"", []),
    ("unpack to a file", ["unpack", "small-variants.ret", "-o", "variants.desc.json"], b"",
     ["variants.desc.json"]),
    ("unpack a protected return", ["unpack", "small-protected.ret", "--password-file", "password.txt", "-o", "-"],
     b"", []),
    ("unpack without its password", ["unpack", "small-protected.ret"], b"", []),
    ("unpack over its return", ["unpack", "small.ret", "-o", "small.ret"], b"", []),
    ("unpack what is no return", ["unpack", "cut-head.ret"], b"", []),
    ("pack a bad description", ["pack", "bad.desc.json", "-o", "bad.ret"], b"", []),
    ("pack what is not JSON", ["pack", "not-json.desc.json", "-o", "bad.ret"], b"", []),
    ("pack over its description", ["pack", "small.desc.json", "-o", "small.desc.json"], b"", []),
    ("pack over its password file", ["pack", "small.desc.json", "-o", "password.txt", "--password-file",
                                     "password.txt"], b"", []),
    ("pack to the standard output", ["pack", "small.desc.json", "-o", "-"], b"", []),
    ("pack into a missing folder", ["pack", "small.desc.json", "-o", "no/such/x.ret"], b"", []),
    ("", ["pack", "small.desc.json", "-o", "{sub}no{sub}x.ret"], b"", []),
    ("unpack into a missing folder", ["unpack", "small.ret", "-o", "{sub}no{sub}x.json"], b"", []),
    # The standard stream, where a command can use one.
    ("convert to the standard output", ["convert", "sample.ret", "-o", "-"], b"", []),
    ("a password file named -", ["inspect", "protected.ret", "--password-file", "-"], b"", []),
    ("a file named - by its path", ["unpack", "small.ret", "-o", "{sub}-"], b"", ["sub/-"]),
    # Names outside the ANSI code page, and paths in Windows form.
    ("a Greek name", ["convert", GREEK + ".ret", "-o", GREEK + ".json", "--report", GREEK + ".report.json"], b"",
     [GREEK + ".json", GREEK + ".report.json"]),
    ("a CJK name", ["convert", CJK + ".ret", "-o", CJK + ".json"], b"", [CJK + ".json"]),
    ("", ["report", CJK + ".ret", "-o", CJK + ".html"], b"", [CJK + ".html"]),
    ("", ["inspect", GREEK + ".ret", "--json"], b"", []),
    ("", ["inspect", CJK + ".ret"], b"", []),
    ("", ["convert", "absent " + CJK + ".ret", "-o", "x.json"], b"", []),
    ("a path with a folder", ["convert", "{sub}file.ret", "-o", "{sub}file.json", "--report", "{sub}file.html"],
     b"", ["sub/file.json", "sub/file.html"]),
    ("", ["inspect", "{sub}file.ret", "--json"], b"", []),
    ("", ["convert", "{sub}absent.ret", "-o", "x.json"], b"", []),
    ("", ["convert", "sample.ret", "-o", "{sub}no{sub}x.json"], b"", []),
    ("", ["convert", "{sub}" + GREEK + ".ret", "-o", "{sub}" + GREEK + ".json", "--password-file",
          "password.txt"], b"", ["sub/" + GREEK + ".json"]),
    ("an absolute path", ["convert", "{abs}sample.ret", "-o", "{abs}abs.json", "--report", "{abs}abs.report.json"],
     b"", ["abs.json", "abs.report.json"]),
    ("", ["inspect", "{abs}" + CJK + ".ret", "--json"], b"", []),
    ("", ["report", "{abs}{sub}file.ret", "-o", "-"], b"", []),
    ("", ["convert", "{abs}absent.ret", "-o", "x.json"], b"", []),
    ("", ["convert", "sample.ret", "-o", "{abs}none{sub}x.json"], b"", []),
    ("", ["convert", "{abs}sample.ret", "-o", "{abs}sample.ret"], b"", []),
    ("", ["unpack", "{abs}small.ret", "-o", "{abs}{sub}small.desc.json"], b"", ["sub/small.desc.json"]),
]

# Letter case: names that differ only in it are one file on Windows, two on
# Linux. (what, arguments, Windows status, Linux status, files the refusal
# must not have made)
CASE_COLLISIONS = [
    ("an output and a report", ["convert", "sample.ret", "-o", "Case.json", "--report", "CASE.json"], 2, 0,
     ["Case.json"]),
    ("", ["convert", "sample.ret", "-o", "{sub}Ωμέγα.json", "--report", "{sub}ΩΜΈΓΑ.json"], 2, 0,
     ["sub/Ωμέγα.json"]),
    ("", ["convert", "sample.ret", "-o", "{abs}Case2.json", "--report", "{abs}CASE2.json"], 2, 0, ["Case2.json"]),
    ("an output and its return", ["convert", "sample.ret", "-o", "SAMPLE.RET"], 2, 0, []),
    ("an unpacked description and its return", ["unpack", "small.ret", "-o", "Small.Ret"], 2, 0, []),
    ("a pack and its description", ["pack", "small.desc.json", "-o", "SMALL.desc.JSON"], 2, 0, []),
]


def compare_cases(linux, windows):
    failures = []
    what = ""
    for name, args, stdin, outputs in CASES:
        what = name or what
        label = what + ": " + " ".join(args)
        print(label, flush=True)
        a = linux.run(args, stdin)
        b = windows.run(args, stdin)
        for part, x, y in zip(("exit status", "standard output", "standard error"), a, b):
            if x != y:
                failures.append("%s\n  %s differs\n  linux:   %r\n  windows: %r" % (label, part, x, y))
        for output in outputs:
            # Reviews name their return as given, so they compare as texts do.
            if not linux.exists(output) or not windows.exists(output) or \
                    linux.normal(linux.read(output)) != windows.normal(windows.read(output)):
                failures.append("%s\n  %s differs or is missing" % (label, output))
    for name, args, windows_status, linux_status, absent in CASE_COLLISIONS:
        what = name or what
        label = what + ": " + " ".join(args)
        status, _, err = windows.run(args)
        if status != windows_status:
            failures.append("%s\n  windows exit status %d, expected %d: %s" % (label, status, windows_status, err))
        if windows_status == 2 and "lximport" not in err:
            failures.append("%s\n  windows said nothing of the refusal: %r" % (label, err))
        for name_ in absent:
            if windows.exists(name_):
                failures.append("%s\n  windows wrote %s" % (label, name_))
        status, _, err = linux.run(args)
        if status != linux_status:
            failures.append("%s\n  linux exit status %d, expected %d: %s" % (label, status, linux_status, err))
    return failures


def review(side, name):
    """A review without what may differ between the tools."""
    document = json.loads(side.read(name))
    document.pop("made", None)
    document.get("file", {}).pop("path", None)
    return document


def compare_equivalence(linux, windows):
    """The outputs, inspect --json, reviews and packs of the two tools."""
    failures = []
    inputs = [("sample.ret", []), ("protected.ret", ["--password-file", "password.txt"]),
              ("small.ret", []), ("small-variants.ret", []), ("small-stored.ret", []),
              ("small-protected.ret", ["--password-file", "password.txt"])]
    for name, password in inputs:
        stem = name[:-4]
        for side in (linux, windows):
            status, _, err = side.run(["convert", name, "-o", stem + ".out.json", "--report",
                                       side.arg("{abs}") + stem + ".review.json"] + password)
            if status != 0:
                failures.append("%s: convert %s gave %d: %s" % (side.name, name, status, err))
        if linux.read(stem + ".out.json") != windows.read(stem + ".out.json"):
            failures.append(name + ": the outputs differ")
        if review(linux, stem + ".review.json") != review(windows, stem + ".review.json"):
            failures.append(name + ": the reviews differ")
        inspected = [side.run(["inspect", name, "--json"] + password) for side in (linux, windows)]
        if inspected[0] != inspected[1] or inspected[0][0] != 0:
            failures.append(name + ": inspect --json differs")
    # The shared golden returns, each protected one with its password.
    if os.path.isdir(GOLDEN):
        with open(os.path.join(GOLDEN, "cases.json")) as f:
            golden = json.load(f)
        for case in golden:
            source = os.path.join(GOLDEN, case["name"] + ".ret")
            password = ["--password-file", "golden-password.txt"] if case["password"] is not None else []
            converted = []
            for side in (linux, windows):
                shutil.copy(source, os.path.join(side.folder, "golden.ret"))
                with open(os.path.join(side.folder, "golden-password.txt"), "w") as f:
                    f.write(case["password"] or "")
                converted.append(side.run(["convert", "golden.ret", "-o", "golden.out.json", "--report",
                                           "golden.review.json"] + password))
            if converted[0] != converted[1]:
                failures.append("%s: convert differs: %r, %r" % (case["name"], converted[0], converted[1]))
            if linux.read("golden.out.json") != windows.read("golden.out.json"):
                failures.append(case["name"] + ": the outputs differ")
            if review(linux, "golden.review.json") != review(windows, "golden.review.json"):
                failures.append(case["name"] + ": the reviews differ")
            for command in (["inspect", "golden.ret", "--json"], ["unpack", "golden.ret"]):
                ran = [side.run(command + password) for side in (linux, windows)]
                if ran[0] != ran[1] or ran[0][0] != 0:
                    failures.append("%s: %s differs" % (case["name"], command[0]))
    else:
        print("no golden returns at " + GOLDEN)
    # Pack draws fresh keys, so two packs of one description differ in their
    # bytes; unpacked, each tool's pack must give the description the other's does.
    for description, options in (("sample.desc.json", []), ("small.desc.json", ["--order", "--stored"]),
                                 ("small.desc.json", ["--password-file", "password.txt", "--layout"])):
        unpack_options = [o for o in options if o in ("--password-file", "password.txt")]
        texts = []
        for side in (linux, windows):
            status, _, err = side.run(["pack", description, "-o", "packed.ret"] + options)
            if status != 0:
                failures.append("%s: pack %s gave %d: %s" % (side.name, description, status, err))
            for reader in (linux, windows):
                if reader is not side:
                    shutil.copy(os.path.join(side.folder, "packed.ret"), os.path.join(reader.folder, "other.ret"))
                    texts.append(reader.run(["unpack", "other.ret"] + unpack_options))
            texts.append(side.run(["unpack", "packed.ret"] + unpack_options))
        if any(t != texts[0] for t in texts) or texts[0][0] != 0:
            failures.append("pack %s %s: the unpacked descriptions differ" % (description, " ".join(options)))
    return failures


def main():
    if not os.path.exists(NATIVE):
        print("no native lximport at " + NATIVE + "; build the native tree first")
        return 77
    linux, windows = sides()
    prepare(linux, windows)
    start_wine(ENV, EXE)
    failures = compare_cases(linux, windows) if MODE == "cases" else compare_equivalence(linux, windows)
    for failure in failures:
        print(failure)
    print("%d difference(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
