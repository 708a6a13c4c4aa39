"""lximport.exe batch under Wine, run as people run it.

One case per run: `python3 batch_exe_test.py CASE`. The returns are packed by
the Linux lximport (LX_NATIVE_CLI); without it the case is skipped (77). Every
path given to the batch is relative to the case's folder, which is the
current folder of both tools, so that their results files can be compared.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

EXE = os.environ["LX_EXE"]
TRAP = os.environ["LX_TRAP_DLL"]
NATIVE = os.environ["LX_NATIVE_CLI"]
SAMPLE = open(os.environ["LX_SAMPLE_JSON"], encoding="utf-8").read()
SAMPLE_PASSWORD = os.environ["LX_SAMPLE_PASSWORD"]
PASSWORD = "oakdale-demo-2005"
SAMPLE_EIN = "36-4179255"

# What a debugger or a crash dialog would leave on a stream.
DEBUGGER_WORDS = ("winedbg", "Unhandled exception", "Unhandled page fault", "Backtrace", "Register dump",
                  "Modules:", "Threads:", "has encountered a serious problem")


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)


def with_ein(ein):
    check(SAMPLE_EIN in SAMPLE, "the sample has its identification number")
    return SAMPLE.replace(SAMPLE_EIN, ein)


def write(name, data):
    os.makedirs(os.path.dirname(name) or ".", exist_ok=True)
    with open(name, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def read(name):
    with open(name, "rb") as f:
        return f.read()


def pack(description, name, protect=False):
    write("description.json", description)
    os.makedirs(os.path.dirname(name) or ".", exist_ok=True)
    args = [NATIVE, "pack", "description.json", "-o", name]
    if protect:
        args += ["--password-file", SAMPLE_PASSWORD]
    subprocess.run(args, check=True, capture_output=True)


def passwords_file(book, mode=0o600, name="passwords.json"):
    write(name, json.dumps(book))
    os.chmod(name, mode)
    return name


def exe(args, env=None):
    """lximport.exe with these arguments: its exit status, standard output and error as text.

    The streams go to files, not pipes: the first Wine program of a session
    starts the prefix's services, which keep its streams open while the
    session lasts, and a pipe would not end before they do."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(["wine", EXE] + args, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                env=env).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read().decode("utf-8", "replace"), err.read().decode("utf-8", "replace")


def start(args, exe_path=EXE, err="err.txt"):
    """lximport.exe started in the background, its standard error in a file."""
    return subprocess.Popen(["wine", exe_path] + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=open(err, "wb"))


def results(name):
    if not os.path.exists(name):
        return []
    lines = [json.loads(line) for line in read(name).decode("utf-8").splitlines() if line.strip()]
    return [line for line in lines if "batch" not in line]


def slash(path):
    return path.replace("\\", "/") if isinstance(path, str) else path


def files_under(folder):
    found = {}
    for root, dirs, names in os.walk(folder):
        for d in dirs:
            if d.startswith("."):
                found[os.path.relpath(os.path.join(root, d), folder) + "/"] = b""
        for n in names:
            path = os.path.join(root, n)
            found[os.path.relpath(path, folder)] = read(path)
    return found


def no_debugger_text(*streams):
    for stream in streams:
        for word in DEBUGGER_WORDS:
            check(word not in stream, "a debugger's or crash dialog's text (%r) in:\n%s" % (word, stream))


def mixed_tree():
    """Every result and output of a mixed folder is what lximport.exe convert gives for the file."""
    pack(SAMPLE, "in/good.ret")
    pack(with_ein("98-7654321"), "in/sub/deep/second.ret")
    pack(SAMPLE, "in/sub/protected.ret", True)
    pack(SAMPLE, "in/sub/no password.ret", True)
    pack(SAMPLE, "in/sub/wrong.ret", True)
    pack(SAMPLE, "in/unprotected-given.ret")
    pack(SAMPLE, "in/with spaces/a return.ret")
    pack(SAMPLE, "in/Jos\u00e9 Ni\u00f1o/M\u00fcller.ret")
    pack(with_ein("11-1111111"), "lone/lone.dat")
    good = read("in/good.ret")
    write("in/truncated.ret", good[:300])
    write("in/cut.ret", good[:13598])
    write("in/letter.pdf", "%PDF-1.4 a letter to a client\n")
    write("in/notes/readme.txt", "not a return\n")
    write("in/tiny", "DI")
    passwords = passwords_file({"sub/protected.ret": PASSWORD, "sub/wrong.ret": "not-" + PASSWORD,
                                "unprotected-given.ret": PASSWORD})
    status, _, err = exe(["batch", "in", "lone/lone.dat", "-o", "out", "--results", "results.jsonl",
                          "--passwords", passwords, "--jobs", "3"])
    check(status == 20, "exit status %d\n%s" % (status, err))
    check("6 converted, 1 partial, 4 failed (4 with an error, 0 crashed, 0 timed out), 0 unreadable, 3 not returns" in err, err)
    check("lximport batch: 3 files are not returns; they are listed in the results file\n" in err, err)
    check(PASSWORD not in err + read("results.jsonl").decode("utf-8"), "a password in the output")
    lines = results("results.jsonl")
    check(len(lines) == 14, "%d results lines" % len(lines))
    inputs = [slash(line["input"]) for line in lines]
    check(inputs[:-1] == sorted(inputs[:-1]) and inputs[-1] == "lone/lone.dat", "the order of %s" % inputs)
    batch_outputs = files_under("out")
    check(all(name.endswith(".json") for name in batch_outputs), "not only outputs in out: %s" % batch_outputs)
    shutil.rmtree("out")
    write("wrong.txt", "not-" + PASSWORD)
    alone_password = {"in/sub/protected.ret": SAMPLE_PASSWORD, "in/unprotected-given.ret": SAMPLE_PASSWORD,
                      "in/sub/wrong.ret": "wrong.txt"}
    statuses = {}
    for line in lines:
        source = slash(line["input"])
        statuses[source] = line["status"]
        if line["status"] == "notReturn":
            check(line["output"] is None and line["code"] is None, "a not-return's line %s" % line)
            continue
        output = slash(line["output"]) or "out/" + os.path.splitext(source.split("/", 1)[1])[0] + ".json"
        os.makedirs(os.path.dirname(output), exist_ok=True)
        args = ["convert", source, "-o", output]
        if source in alone_password:
            args += ["--password-file", alone_password[source]]
        alone_status, _, alone_err = exe(args)
        expected = {0: "converted", 16: "partial"}.get(alone_status, "failed")
        check(line["status"] == expected, "%s: %s, alone %d %s" % (source, line, alone_status, alone_err))
        kept = os.path.exists(output)
        check((line["output"] is not None) == kept, "%s: output %s, alone kept %s" % (source, line, kept))
        if kept:
            relative = os.path.relpath(output, "out")
            check(batch_outputs.get(relative) == read(output), "%s: the output differs from convert's" % source)
        if source not in alone_password and source != "in/sub/no password.ret":
            said = alone_err.splitlines()[0].removeprefix("lximport convert: ") if alone_err else ""
            check(line["message"] == said, "%s: %r against convert's %r" % (source, line["message"], said))
    check(statuses["in/good.ret"] == "converted" and statuses["in/sub/protected.ret"] == "converted"
          and statuses["in/cut.ret"] == "partial" and statuses["in/tiny"] == "notReturn"
          and statuses["in/sub/no password.ret"] == "failed", "statuses %s" % statuses)


def crash_and_hang():
    """A host DLL that crashes costs only its return, as crashed, with no debugger; a hung one times out."""
    for name, ein in (("a-good", None), ("b-crash", "TRAP-CRASH"), ("c-hang", "TRAP-HANG"), ("d-good", None),
                      ("e-crash", "TRAP-CRASH"), ("f-good", None)):
        pack(SAMPLE if ein is None else with_ein(ein), "in/%s.ret" % name)
    # Wine's own messages on: a crash it handled itself would say so here.
    env = dict(os.environ, WINEDEBUG="")
    began = time.monotonic()
    status, out, err = exe(["batch", "in", "-o", "out", "--results", "results.jsonl", "--host-lib", TRAP,
                            "--timeout", "1.5", "--jobs", "2"], env=env)
    seconds = time.monotonic() - began
    check(status == 20, "exit status %d\n%s" % (status, err))
    check(seconds < 20, "the batch took %.1f s" % seconds)
    no_debugger_text(out, err, read("results.jsonl").decode("utf-8"))
    statuses = {}
    for line in results("results.jsonl"):
        name = os.path.basename(slash(line["input"]))
        statuses[name] = line["status"]
        if line["status"] != "converted":
            check(line["code"] is None and line["output"] is None, "%s: %s" % (name, line))
        if line["status"] == "crashed":
            check("0xC0000005" in line["message"] and "access violation" in line["message"], line["message"])
        if line["status"] == "timedOut":
            check("1.5 seconds" in line["message"], line["message"])
    check(statuses == {"a-good.ret": "converted", "b-crash.ret": "crashed", "c-hang.ret": "timedOut",
                       "d-good.ret": "converted", "e-crash.ret": "crashed", "f-good.ret": "converted"},
          "statuses %s" % statuses)
    alone, _, alone_err = exe(["convert", "in/a-good.ret", "-o", "reference.json", "--host-lib", TRAP])
    check(alone == 0, alone_err)
    reference = read("reference.json")
    check(files_under("out") == {"a-good.json": reference, "d-good.json": reference, "f-good.json": reference},
          "outputs %s" % sorted(files_under("out")))


GREEK_CJK = ["in/\u0391\u03b8\u03ae\u03bd\u03b1/\u03b4\u03ae\u03bb\u03c9.ret",
             "in/\u674e\u660e 04/2005.ret",
             "in/\u674e\u660e 04/\u5831\u544a \u03a9.ret",
             "in/\u0395\u03bb\u03bb\u03ac\u03b4\u03b1/\u6771\u4eac/\u4e00.ret",
             "in/\u6771\u4eac\u90fd.ret",
             "in/\u03a9\u03bc\u03ad\u03b3\u03b1.ret"]


def greek_cjk_resume():
    """A tree of Greek and CJK names: batch, then --resume after outputs are deleted and the results cut."""
    for i, name in enumerate(GREEK_CJK):
        pack(with_ein("12-00000%02d" % i), name)
    batch = ["batch", "in", "-o", "out", "--results", "results.jsonl", "--jobs", "2"]
    status, _, err = exe(batch)
    check(status == 0, "exit status %d\n%s" % (status, err))
    whole = files_under("out")
    expected = {os.path.splitext(name[3:])[0] + ".json" for name in GREEK_CJK}
    check(set(whole) == expected, "outputs %s" % sorted(whole))
    lines = results("results.jsonl")
    check(sorted(slash(line["input"]) for line in lines) == sorted(GREEK_CJK), "inputs %s" % lines)
    for line in lines:
        check(slash(line["output"]) == "out/" + os.path.splitext(slash(line["input"])[3:])[0] + ".json", line)

    # Two outputs gone, and the results file cut after its third file's line
    # (the batch's record is the first) and into the next, as a batch killed
    # while writing it leaves it.
    removed = sorted(whole)[:2]
    for name in removed:
        os.remove(os.path.join("out", name))
    text = read("results.jsonl")
    cut = text.split(b"\n")
    write("results.jsonl", b"\n".join(cut[:4]) + b"\n" + cut[4][:20])
    status, _, err = exe(batch + ["--resume"])
    check(status == 0, "exit status %d\n%s" % (status, err))
    check(files_under("out") == whole, "after --resume: %s" % sorted(files_under("out")))
    lines = results("results.jsonl")
    check(sorted(slash(line["input"]) for line in lines) == sorted(GREEK_CJK), "inputs %s" % lines)
    check(all(line["status"] == "converted" for line in lines), "statuses %s" % lines)
    carried = {os.path.relpath(slash(line["output"]), "out") for line in lines if line.get("resumed")}
    check(carried and not carried & set(removed), "carried over %s, removed %s" % (carried, removed))


def wine_processes_of(folder):
    """The Linux processes that have a program of this folder loaded: Wine
    maps a Windows process's executable into it, whatever its command line."""
    mark = os.path.abspath(folder) + "/"
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            maps = read("/proc/%s/maps" % pid).decode("utf-8", "replace")
            cmdline = read("/proc/%s/cmdline" % pid).decode("utf-8", "replace")
        except OSError:
            continue
        if mark in maps:
            found.append((int(pid), cmdline.replace("\0", " ")))
    return found


def sigkill_leaves_no_worker():
    """SIGKILL of the batch's Wine process ends every worker it started."""
    # A copy of the tool of this case's own, so that its workers are told
    # from every other test's by their command lines.
    os.makedirs("bin")
    for source in (EXE, os.path.join(os.path.dirname(EXE), "lxform.dll")):
        shutil.copy(source, "bin")
    own = os.path.abspath(os.path.join("bin", os.path.basename(EXE)))
    for i in range(6):
        pack(with_ein("TRAP-HANG-%d" % i), "in/r%d.ret" % i)
    batch = start(["batch", "in", "-o", "out", "--host-lib", TRAP, "--timeout", "120", "--jobs", "3"], own)
    workers = []
    for _ in range(300):
        workers = [p for p in wine_processes_of("bin") if p[0] != batch.pid]
        if len(workers) >= 3:
            break
        time.sleep(0.1)
    check(len(workers) >= 3, "workers seen: %s" % workers)
    os.kill(batch.pid, signal.SIGKILL)
    batch.wait()
    for _ in range(100):
        left = wine_processes_of("bin")
        if not left:
            break
        time.sleep(0.1)
    check(not left, "still running 10 s after the batch was killed: %s" % left)


def ctrl_c():
    """kill -INT of the batch's Wine process: no new returns, the running ones finish, exit 130, resumable."""
    for i in range(12):
        pack(with_ein("TRAP-SLOW-%d" % (100 + i)), "in/r%d.ret" % (100 + i))
    common = ["--host-lib", TRAP, "--jobs", "2"]
    status, _, err = exe(["batch", "in", "-o", "whole", "--results", "whole.jsonl"] + common)
    check(status == 0, err)
    whole = files_under("whole")
    check(len(whole) == 12, "outputs %s" % sorted(whole))

    batch = start(["batch", "in", "-o", "out", "--results", "results.jsonl"] + common)
    for _ in range(2000):
        if len(results("results.jsonl")) >= 2 or batch.poll() is not None:
            break
        time.sleep(0.01)
    check(batch.poll() is None, "the batch ended before it was interrupted")
    interrupted = time.time()
    batch.send_signal(signal.SIGINT)
    status = batch.wait(timeout=60)
    err = read("err.txt").decode("utf-8", "replace")
    check(status == 130, "exit status %d\n%s" % (status, err))
    check("interrupted" in err, err)
    partial = files_under("out")
    check(2 <= len(partial) < 12, "outputs after the interrupt: %s" % sorted(partial))
    for name, data in partial.items():
        check(whole.get(name) == data, "%s is not the whole batch's output" % name)
    check(len(results("results.jsonl")) == len(partial), "results %s" % results("results.jsonl"))
    # The overview is made again from the results file as it ends.
    check(os.path.getmtime("results.html") >= interrupted - 1, "the overview was not rewritten")
    overview = read("results.html").decode("utf-8")
    for name in partial:
        check(name.removesuffix(".json") in overview, "%s not in the overview" % name)

    status, _, err = exe(["batch", "in", "-o", "out", "--results", "results.jsonl", "--resume"] + common)
    check(status == 0, err)
    check(files_under("out") == whole, "after --resume: %s" % sorted(files_under("out")))
    check(len(results("results.jsonl")) == 12, "results after --resume")


def wait_for_lock(batch, lock):
    for _ in range(3000):
        if (os.path.exists(lock) and b"process" in read(lock)) or batch.poll() is not None:
            break
        time.sleep(0.01)
    check(batch.poll() is None, "the batch ended before it was seen holding %s" % lock)
    return read(lock).decode("utf-8").strip()


def one_batch_at_a_time():
    """While a batch runs, another on its OUTDIR and shard or its results file is refused, naming it; the other
    shard runs beside it; a killed batch's locks are taken over."""
    # The first takes its half one at a time, long enough for the others.
    for i in range(24):
        pack(with_ein("TRAP-SLOW-%d" % (100 + i)), "in/r%d.ret" % (100 + i))
    common = ["--host-lib", TRAP, "--jobs", "1"]
    first = start(["batch", "in", "-o", "out", "--results", "first.jsonl", "--shard", "1/2"] + common)
    lock = os.path.join("out", ".lximport-lock-1-of-2")
    holder = wait_for_lock(first, lock)
    check(re.fullmatch(r"lximport batch on host \S+, process \d+", holder), holder)
    cases = [
        ("the same shard, forced", ["-o", "out", "--results", "second.jsonl", "--shard", "1/2", "--force"], 21,
         "another batch is writing into the output folder out for shard 1/2: " + holder + ";"),
        ("the same results file", ["-o", "elsewhere", "--results", "first.jsonl", "--shard", "2/2"], 21,
         "another batch is writing into the results file first.jsonl: " + holder + ";"),
        ("the other shard", ["-o", "out", "--results", "other.jsonl", "--shard", "2/2", "--jobs", "6"], 0, ""),
    ]
    failures = []
    for what, args, expected, says in cases:
        jobs = [] if "--jobs" in args else ["--jobs", "1"]
        status, _, err = exe(["batch", "in", "--host-lib", TRAP] + args + jobs)
        if status != expected or says not in err:
            failures.append("%s: exit status %d\n%s" % (what, status, err))
    check(not failures, "\n".join(failures))
    check(not os.path.exists("elsewhere"), "a refused batch made its OUTDIR")
    check(first.poll() is None, "the first batch ended before the others were tried")
    status = first.wait(timeout=120)
    check(status == 0, "exit status %d\n%s" % (status, read("err.txt").decode("utf-8", "replace")))
    check(sorted(files_under("out")) == sorted("r%d.json" % (100 + i) for i in range(24)),
          "outputs %s" % sorted(files_under("out")))
    check(not os.path.exists("first.jsonl.lock"), "a lock file left beside the results")

    killed = start(["batch", "in", "-o", "again", "--results", "again.jsonl"] + common)
    wait_for_lock(killed, os.path.join("again", ".lximport-lock"))
    # Killed at work, once its staging folder is locked too (a folder a batch
    # made a moment ago and has yet to lock is left alone for a while).
    for _ in range(3000):
        if results("again.jsonl") or killed.poll() is not None:
            break
        time.sleep(0.01)
    os.kill(killed.pid, signal.SIGKILL)
    killed.wait()
    check(os.path.exists(os.path.join("again", ".lximport-lock")), "the killed batch's lock file is gone")
    status, _, err = exe(["batch", "in", "-o", "again", "--results", "again.jsonl", "--resume", "--host-lib", TRAP,
                          "--jobs", "6"])
    check(status == 0, "exit status %d\n%s" % (status, err))
    check(len(files_under("again")) == 24 and not os.path.exists("again.jsonl.lock"),
          "after the takeover: %s" % sorted(files_under("again")))


def passwords_everyone_may_read():
    """A passwords file Everyone may read is refused, with the icacls command that makes it private."""
    pack(SAMPLE, "in/good.ret")
    for mode, refused in ((0o644, True), (0o604, True), (0o640, False), (0o600, False)):
        name = passwords_file({"good.ret": PASSWORD}, mode, "passwords-%o.json" % mode)
        out = "out-%o" % mode
        status, _, err = exe(["batch", "in", "-o", out, "--passwords", name])
        if refused:
            check(status == 21, "mode %o: exit status %d\n%s" % (mode, status, err))
            check("Everyone" in err and "icacls \"" in err and "/inheritance:r" in err, "mode %o: %s" % (mode, err))
            # The grant names the user by SID, which no other account shares.
            check(re.search(r'/grant:r "\*S-1-5-[0-9-]+:F"', err) is not None, "mode %o: %s" % (mode, err))
            check(PASSWORD not in err, "the password in the message")
            check(not os.path.exists(out), "mode %o: %s was made" % (mode, out))
        else:
            # Readable by its owner and group alone: the batch goes on (to a
            # return that is not protected, so that entry fails it).
            check(status == 20 and "icacls" not in err, "mode %o: exit status %d\n%s" % (mode, status, err))


def refusals():
    """What the Linux batch refuses before writing anything, lximport.exe refuses too."""
    pack(SAMPLE, "in/good.ret")
    for folder in ("clash1", "clash2"):
        pack(SAMPLE, folder + "/a.ret")
        pack(SAMPLE, folder + "/b.ret")
    # Names that differ only in case: whole names do not part them on Windows.
    pack(SAMPLE, "case/a.ret")
    pack(SAMPLE, "case/A.ret")
    pack(SAMPLE, "nest/x.ret")
    pack(SAMPLE, "nest/x.json/y.ret")
    write("existing/good.json", "earlier")
    write("earlier.jsonl", '{"input":"in/good.ret","output":null,"status":"failed","code":65535,"hex":"0xFFFF",'
                           '"message":"cannot be read","seconds":0.001}\n')
    write("notes.txt", "call the Smiths on Monday\n")
    write("mine.html", "<!DOCTYPE html>\n<html><head><title>Our clients</title></head></html>\n")
    kept = {name: read(name) for name in ("earlier.jsonl", "notes.txt", "mine.html")}
    good = read("in/good.ret")
    cases = [
        ("an earlier batch's results", ["in", "-o", "o21", "--results", "earlier.jsonl"], 21,
         "earlier.jsonl holds the results of an earlier batch: give --resume", "o21"),
        ("notes as results", ["in", "-o", "o22", "--results", "notes.txt", "--resume"], 21,
         "notes.txt is not a results file", "o22"),
        ("a page of the user's as the overview", ["in", "-o", "o23", "--overview", "mine.html"], 21,
         "mine.html is a file that lximport did not write", "o23"),
        ("two INPUTs, one output folder", ["clash1", "clash2", "-o", "o1"], 21,
         "clash1\\b.ret and clash2\\b.ret would both write b.json", "o1"),
        ("names that differ in case", ["case", "-o", "o8"], 21, "case\\A.ret and case\\a.ret would both write A.ret.json",
         "o8"),
        ("an output where a folder must be", ["nest", "-o", "o2"], 21,
         "would need both a file and a folder named x.json", "o2"),
        ("output folder inside an input", ["in", "-o", "in/out"], 21, "is inside the input folder", "in/out"),
        ("an output exists", ["in", "-o", "existing"], 21, "good.json already exists", None),
        ("resume without results", ["in", "-o", "o4", "--resume"], 2, "--resume needs --results", "o4"),
        ("resume and force", ["in", "-o", "o5", "--results", "r", "--resume", "--force"], 2,
         "give --resume or --force, not both", "o5"),
        ("results in a missing folder", ["in", "-o", "o13", "--results", "nodir/r.jsonl"], 21,
         "the results file's folder nodir does not exist; make it first", "o13"),
        ("shard out of range", ["in", "-o", "o6", "--shard", "4/3"], 2, "--shard takes K/N", "o6"),
        ("no such input", ["absent", "-o", "o7"], 21, "neither a folder nor", "o7"),
        ("results over a return", ["in", "-o", "o9", "--results", "in/good.ret"], 21, "is a return of this batch",
         "o9"),
        ("outputs to the standard output", ["in", "-o", "-"], 2, "the outputs go into a folder", None),
        ("results to the standard output", ["in", "-o", "o11", "--results", "-"], 2,
         "reads the results file back by path", "o11"),
        ("passwords from the standard input", ["in", "-o", "o12", "--passwords", "-"], 2,
         "the passwords file is read by path", "o12"),
    ]
    failures = []
    for what, args, expected, says, outdir in cases:
        status, _, err = exe(["batch"] + args)
        if status != expected or says not in err or (outdir and os.path.exists(outdir)):
            failures.append("%s: exit status %d\n%s" % (what, status, err))
    check(not failures, "\n".join(failures))
    check(read("existing/good.json") == b"earlier" and read("in/good.ret") == good, "a file was written over")
    check(all(read(name) == bytes_ for name, bytes_ in kept.items()), "a record was written over")


def others_may(path):
    """Whether lximport.exe's own reading of a file's rights, which a passwords file gets, lets others read it."""
    _, _, err = exe(["batch", "in/good.ret", "-o", "rights-check", "--passwords", path])
    shutil.rmtree("rights-check", ignore_errors=True)
    return "can be read or changed by others" in err


def outputs_that_never_hurt():
    """Device names, the read-only attribute and a protected return's rights, as lximport.exe meets them."""
    pack(SAMPLE, "in/good.ret")
    pack(SAMPLE, "locked/locked.ret", protect=True)
    failures = []
    for name in ("NUL", "CON", "con.json", "AUX.report.html", "COM1.json"):
        for args, expected in ((["convert", "in/good.ret", "-o", name], 4),
                               (["convert", "in/good.ret", "-o", "fine.json", "--report", name + ".html"], 4),
                               (["report", "in/good.ret", "-o", name + ".json"], 4),
                               (["unpack", "in/good.ret", "-o", name], 4)):
            status, _, err = exe(args)
            if status != expected or "is a name Windows keeps for a device" not in err or os.path.exists("fine.json"):
                failures.append("%s: exit status %d\n%s" % (" ".join(args), status, err))
    check(not failures, "\n".join(failures))

    # Wine shows a file without write permission as read-only, and clears
    # the attribute by giving it back: refused before converting, replaced
    # by batch --force.
    write("kept.json", "mine")
    os.chmod("kept.json", 0o444)
    status, _, err = exe(["convert", "in/good.ret", "-o", "kept.json"])
    check(status == 4 and "kept.json is read-only; remove it or make it writable first" in err, err)
    check(read("kept.json") == b"mine" and os.stat("kept.json").st_mode & 0o777 == 0o444, "the read-only file changed")
    write("out/good.json", "mine")
    os.chmod("out/good.json", 0o444)
    status, _, err = exe(["batch", "in", "-o", "out", "--resume", "--results", "r.jsonl"])
    check(status == 21 and "good.json is read-only" in err and read("out/good.json") == b"mine", err)
    status, _, err = exe(["batch", "in", "-o", "out", "--force"])
    check(status == 0 and read("out/good.json") != b"mine", err)

    # A return or folder named for a device is found, not read, and told why.
    pack(SAMPLE, "named/con.ret")
    pack(SAMPLE, "named/aux/x.ret")
    status, _, err = exe(["batch", "named", "-o", "named-out", "--results", "named.jsonl"])
    lines = {slash(line["input"]): line for line in results("named.jsonl")}
    check(status == 20 and set(lines) == {"named/con.ret", "named/aux"}, "exit status %d: %s" % (status, lines))
    for line in lines.values():
        check(line["status"] == "failed" and "its name is one Windows keeps for a device" in line["message"], line)

    # A protected return's outputs are their user's alone; an open one's as any new file.
    password = ["--password-file", SAMPLE_PASSWORD]
    for args in (["convert", "locked/locked.ret", "-o", "locked.json", "--report", "locked.html"] + password,
                 ["report", "locked/locked.ret", "-o", "locked.review.json"] + password,
                 ["convert", "in/good.ret", "-o", "open.json"]):
        status, _, err = exe(args)
        check(status == 0, err)
    for name in ("locked.json", "locked.html", "locked.review.json"):
        check(not others_may(name), "others may read " + name)
    check(others_may("open.json"), "the open return's output is no longer what any new file gets")
    passwords = passwords_file({"locked.ret": PASSWORD})
    status, _, err = exe(["batch", "locked", "-o", "locked-out", "--passwords", passwords, "--report", "html"])
    check(status == 0, err)
    for name in ("locked-out/locked.json", "locked-out/locked.report.html"):
        check(not others_may(name), "others may read " + name)


def host_refuses_write():
    """A host DLL that refuses one write gives a conversion in part, in the batch as in convert."""
    pack(with_ein("TRAP-REFUSE"), "in/refused.ret")
    status, _, err = exe(["convert", "in/refused.ret", "-o", "alone.json", "--host-lib", TRAP])
    check(status == 16 and "IN PART: the conversion of form FW2 failed at row 12" in err, err)
    batch = ["batch", "in", "-o", "out", "--results", "results.jsonl", "--host-lib", TRAP, "--report", "json"]
    status, _, err = exe(batch)
    check(status == 20 and "0 converted, 1 partial, 0 failed" in err, "exit status %d\n%s" % (status, err))
    lines = results("results.jsonl")
    check(len(lines) == 1 and lines[0]["status"] == "partial" and lines[0]["code"] == 0, lines)
    check(read("out/refused.json") == read("alone.json"), "the output differs from convert's")
    check(json.loads(read("out/refused.report.json"))["result"]["partial"] is True, "the report")
    status, _, err = exe(batch + ["--resume"])
    check(status == 20 and results("results.jsonl")[0]["status"] == "partial", err)


def progress():
    """Progress is plain lines, one per tenth, when redirected, and one redrawn line on a console."""
    for i in range(20):
        pack(SAMPLE, "log/r%d.ret" % i)
    status, _, err = exe(["batch", "log", "-o", "out1", "--jobs", "2"])
    check(status == 0, err)
    lines = [line for line in err.splitlines() if "/20 returns (" in line]
    check(len(lines) == 10, "progress lines:\n%s" % err)
    check(lines[0].startswith("lximport batch: 2/20 returns (10%), 0 need a person, "), lines[0])
    check(lines[-1].startswith("lximport batch: 20/20 returns (100%), 0 need a person, ") and
          lines[-1].endswith("/s"), lines[-1])
    check("\r" not in err and "\033" not in err, "a redraw in a log: %r" % err)

    # On a console: Wine gives a program run from a terminal a console of
    # its own, drawn on that terminal.
    for i in range(3):
        pack(with_ein("TRAP-SLOW"), "tty/r%d.ret" % i)
    command = " ".join("'%s'" % a for a in ["wine", EXE, "batch", "tty", "-o", "out2", "--jobs", "1",
                                            "--host-lib", TRAP])
    env = dict(os.environ, TERM="xterm")
    run = subprocess.run(["script", "-qec", command, "screen.txt"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, env=env, stdin=subprocess.DEVNULL, timeout=120)
    screen = read("screen.txt").decode("utf-8", "replace")
    check(run.returncode == 0, "exit status %d\n%r" % (run.returncode, screen))
    redraws = len(re.findall(r"\r(?!\n)", screen))
    check(redraws >= 3 and "/3 returns (" in screen, "redraws %d: %r" % (redraws, screen))
    check("3 converted, 0 partial, 0 failed" in screen, repr(screen))


def normalized(line, host):
    """A results line without what may differ between the systems: seconds, the separator, the host's name."""
    line = dict(line)
    line.pop("seconds", None)
    for key in ("input", "output", "report"):
        if key not in line:
            continue
        line[key] = slash(line[key])
        if isinstance(line[key], str):
            line[key] = re.sub(r"^out-(linux|windows)/", "out/", line[key])
    message = slash(line["message"]).replace(slash(host), "HOST")
    line["message"] = re.sub(r"out-(linux|windows)/", "out/", message)
    return line


def equivalence():
    """One tree through the Linux batch and lximport.exe batch: the same outputs and results lines."""
    for i in range(14):
        pack(with_ein("20-00000%02d" % i), "in/office/client-%02d.ret" % i)
    pack(SAMPLE, "in/\u0391\u03b8\u03ae\u03bd\u03b1/\u03b4\u03ae\u03bb\u03c9.ret")
    pack(SAMPLE, "in/\u674e\u660e 04/2005.ret")
    pack(SAMPLE, "in/locked/given.ret", True)
    pack(SAMPLE, "in/locked/wrong.ret", True)
    pack(SAMPLE, "in/locked/none.ret", True)
    pack(SAMPLE, "in/plain-given.ret")
    good = read("in/office/client-00.ret")
    write("in/broken/truncated.ret", good[:300])
    write("in/broken/cut.ret", good[:13598])
    write("in/letter.pdf", "%PDF-1.4 a letter\n")
    write("in/notes/readme.txt", "not a return\n")
    write("in/tiny", "DI")
    passwords = passwords_file({"locked/given.ret": PASSWORD, "locked/wrong.ret": "not-" + PASSWORD,
                                "plain-given.ret": PASSWORD})
    common = ["batch", "in", "--passwords", passwords, "--jobs", "3", "--report", "json"]
    # Reports made at different times compare byte for byte: they take their time from here.
    env = dict(os.environ, SOURCE_DATE_EPOCH="1767225600")
    linux = subprocess.run([NATIVE] + common + ["-o", "out-linux", "--results", "linux.jsonl"], capture_output=True,
                           env=env)
    status, _, err = exe(common + ["-o", "out-windows", "--results", "windows.jsonl"], env=env)
    check(linux.returncode == 20 and status == 20, "exit statuses %d and %d\n%s" % (linux.returncode, status, err))
    linux_err = linux.stderr.decode("utf-8")
    summary = [line for line in err.splitlines() if " converted, " in line]
    linux_summary = [line for line in linux_err.splitlines() if " converted, " in line]
    strip_time = lambda lines: [re.sub(r" in [0-9.]+ s;", " in S;", line) for line in lines]
    check(strip_time(summary) == strip_time(linux_summary), "%s\nagainst\n%s" % (summary, linux_summary))
    check(files_under("out-linux") == files_under("out-windows"),
          "outputs %s against %s" % (sorted(files_under("out-linux")), sorted(files_under("out-windows"))))
    linux_lines = results("linux.jsonl")
    windows_lines = results("windows.jsonl")
    check(len(linux_lines) == 25 and len(windows_lines) == 25, "%d and %d lines" % (len(linux_lines),
                                                                                  len(windows_lines)))
    statuses = {line["status"] for line in linux_lines}
    check({"converted", "partial", "failed", "notReturn"} <= statuses, "statuses %s" % statuses)
    linux_host = os.path.join(os.path.dirname(NATIVE), "liblxform.so")
    windows_host = "Z:" + os.path.join(os.path.dirname(EXE), "lxform.dll").replace("/", "\\")
    for a, b in zip(linux_lines, windows_lines):
        na, nb = normalized(a, linux_host), normalized(b, windows_host)
        check(na == nb, "the lines differ:\n%s\n%s" % (na, nb))


def shards_shared_with_linux():
    """A Linux shard and a Windows shard of one migration split its files and fill one OUTDIR."""
    names = ["in/r%02d.ret" % i for i in range(10)] + ["in/\u674e\u660e/%d.ret" % i for i in range(3)]
    for i, name in enumerate(names):
        pack(with_ein("40-00000%02d" % i), name)
    linux = subprocess.run([NATIVE, "batch", "in", "-o", "out", "--results", "one.jsonl", "--shard", "1/2"],
                           capture_output=True)
    status, _, err = exe(["batch", "in", "-o", "out", "--results", "two.jsonl", "--shard", "2/2"])
    check(linux.returncode == 0 and status == 0, "exit statuses %d and %d\n%s" % (linux.returncode, status, err))
    one = {slash(line["input"]) for line in results("one.jsonl")}
    two = {slash(line["input"]) for line in results("two.jsonl")}
    check(one and two and not one & two and one | two == set(names), "shards %s and %s" % (one, two))
    subprocess.run([NATIVE, "batch", "in", "-o", "whole"], check=True, capture_output=True)
    check(files_under("out") == files_under("whole"), "outputs %s" % sorted(files_under("out")))


def one_file_once():
    """Every spelling of a folder, as cmd takes it, resumes one batch; a backup keeps its whole name; an
    empty return needs a person."""
    for name in ("clients/A&B Consulting, LLC/2005.ret", "clients/Jos\u00e9 Ni\u00f1o/2005.ret",
                 "clients/Jos\u00e9 Ni\u00f1o/2005.bak"):
        pack(SAMPLE, name)
    write("clients/empty/2005.ret", "")
    outputs = {"A&B Consulting, LLC/2005.json", "Jos\u00e9 Ni\u00f1o/2005.ret.json",
               "Jos\u00e9 Ni\u00f1o/2005.bak.json"}
    status, _, err = exe(["batch", "clients", "-o", "tb", "--results", "tb.jsonl"])
    check(status == 20 and "3 converted, 0 partial, 0 failed" in err and "1 unreadable" in err,
          "exit status %d\n%s" % (status, err))
    check("clients\\empty\\2005.ret: cannot be read as a return: it is empty" in err, err)
    check(set(files_under("tb")) == outputs, "outputs %s" % sorted(files_under("tb")))
    here = "Z:" + os.getcwd().replace("/", "\\")
    for spelling, recorded in (("clients\\", "clients"), (".\\clients", "clients"), ("Clients", "Clients"),
                               (here + "\\clients", here.replace("\\", "/") + "/clients"),
                               ("Z:clients", "Z:clients"), ("clients", "clients")):
        status, _, err = exe(["batch", spelling, "-o", "tb\\", "--results", "tb.jsonl", "--resume"])
        check(status == 20 and "0 converted, 0 partial, 0 failed" in err and "3 skipped" in err,
              "%s: exit status %d\n%s" % (spelling, status, err))
        lines = results("tb.jsonl")
        check(len(lines) == 4, "%s: %d lines\n%s" % (spelling, len(lines), read("tb.jsonl")))
        for line in lines:
            check(line["input"].startswith(recorded + "/") and "\\" not in line["input"], "%s: %s" % (spelling, line))
            check(line["output"] is None or line["output"].startswith("tb/"), "%s: %s" % (spelling, line))
    check(set(files_under("tb")) == outputs, "outputs %s" % sorted(files_under("tb")))


def windows_names():
    """Windows' own names: a return at 291 characters of path, folders named as Windows programs cannot
    open, a passwords key with backslashes, and an overview's links to a share. Wine sets no limit of 260 characters, so this shows that
    the long forms the tool makes work, not that the limit is lifted."""
    check(b"<ws2:longPathAware>true</ws2:longPathAware>" in read(EXE), "lximport.exe is not longPathAware")
    # Z: and the case's folder, then the folders, to a return whose path is 291 characters.
    here = "Z:" + os.getcwd().replace("/", "\\")
    deep = "in"
    while len(here) + 1 + len(deep) + len("\\%s\\return.ret" % ("f" * 40)) < 291:
        deep += "\\" + "f" * 40
    deep += "\\" + "f" * (291 - len(here) - 2 - len(deep) - len("\\return.ret"))
    long_return = deep + "\\return.ret"
    check(len(here + "\\" + long_return) == 291, "the long path is %d characters" % len(here + "\\" + long_return))
    pack(SAMPLE, slash(long_return))
    pack(SAMPLE, "in/Smith Co./2005.ret")
    pack(SAMPLE, "in/Acme /2005.ret")
    pack(SAMPLE, "in/Jos\u00e9 Ni\u00f1o/2005.ret", True)
    passwords = passwords_file({"Jos\u00e9 Ni\u00f1o\\": PASSWORD})
    status, _, err = exe(["batch", "in", "-o", "out", "--results", "results.jsonl", "--passwords", passwords])
    no_debugger_text(err)
    check(status == 20, "exit status %d, not 20 (these folders need a person):\n%s" % (status, err))
    lines = {slash(line["input"]): line for line in results("results.jsonl")}
    line = lines.get(slash(long_return))
    check(line is not None and line["status"] == "converted", "the long path: %r\n%s" % (line, err))
    output = "out/" + slash(long_return)[len("in/"):-len(".ret")] + ".json"
    check(slash(line["output"]) == output and os.path.exists(output), "its output: %r" % line)
    check(json.loads(read(output)) == json.loads(read("out/Jos\u00e9 Ni\u00f1o/2005.json")), "the outputs differ")
    protected = lines.get("in/Jos\u00e9 Ni\u00f1o/2005.ret")
    check(protected is not None and protected["status"] == "converted" and
          protected.get("passwordEntry") == "Jos\u00e9 Ni\u00f1o\\", "the backslash key: %r\n%s" % (protected, err))
    for folder, words in (("in/Smith Co.", "ends in a dot"), ("in/Acme ", "ends in a space")):
        line = lines.get(folder)
        check(line is not None and line["status"] == "failed" and words in line["message"] and
              "none of its files was converted" in line["message"], "%r: %r" % (folder, line))
        check(folder.replace("/", "\\") in err, "the message names %r:\n%s" % (folder, err))
    check(not os.path.exists("out/Smith Co.") and not os.path.exists("out/Smith Co"), "an output of Smith Co.")
    # Keys that Windows takes for one folder leave no choice of password to chance.
    twice = passwords_file({"Jos\u00e9 Ni\u00f1o\\": PASSWORD, "jos\u00e9 ni\u00f1o/": "other"}, name="twice.json")
    status, _, err = exe(["batch", "in", "-o", "out-twice", "--passwords", twice])
    check(status == 21 and "which name the same path" in err and PASSWORD not in err, "%d: %s" % (status, err))
    # A results file of a batch run on a share: every link of its overview names the share, never a drive.
    write("share.jsonl", json.dumps({"batch": {"folder": "//fileserver/office", "end": "finished",
                                               "notConverted": 0}}) + "\n" +
          json.dumps({"input": "clients/A/2005.ret", "output": "converted/A/2005.json", "status": "partial",
                      "code": 0, "hex": "0x0000", "message": "converted in part"}) + "\n")
    status, _, err = exe(["overview", "share.jsonl", "-o", "share.html"])
    check(status == 0, "overview over a share: %d\n%s" % (status, err))
    links = re.findall(r'href="([^"#]+)"', read("share.html").decode("utf-8"))
    check(links and all(link.startswith("file://fileserver/office/") for link in links), "links: %r" % links)
    # Again with --resume: the long path is found in the results file and not converted again.
    status, _, err = exe(["batch", "in", "-o", "out", "--results", "results.jsonl", "--passwords", passwords,
                          "--resume"])
    check(status == 20, "resumed: exit status %d\n%s" % (status, err))
    lines = {slash(line["input"]): line for line in results("results.jsonl")}
    line = lines[slash(long_return)]
    check(line["status"] == "converted" and line.get("resumed") is True, "resumed: %r" % line)


CASES = {f.__name__: f for f in (mixed_tree, one_file_once, crash_and_hang, greek_cjk_resume,
                                 sigkill_leaves_no_worker, ctrl_c, passwords_everyone_may_read, refusals,
                                 outputs_that_never_hurt, host_refuses_write, progress, equivalence,
                                 shards_shared_with_linux, one_batch_at_a_time, windows_names)}


def main():
    case = CASES[sys.argv[1]]
    if not os.access(NATIVE, os.X_OK):
        print("skipped: no Linux lximport at %s (build the native tree first)" % NATIVE)
        return 77
    folder = tempfile.mkdtemp(prefix="lx-batch-exe-")
    os.chdir(folder)
    try:
        case()
    except Failed as failure:
        print("FAILED: %s\n(the case's files are kept in %s)" % (failure, folder))
        return 1
    shutil.rmtree(folder)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
