#!/usr/bin/env python3
"""A soak of lximport batch: many returns through a host library that fails.

Generates COUNT returns (default 100,000) in folders of 1,000, hard links to
a handful packed by `lximport pack`, of which 1 in 500 carries a text that
makes the batch tests' trap host (tests/batch/trap_host.cpp) abort, 1 in 2,000
one that makes it hang and 1 in 100 one that makes it take a third of a
second. Runs

    lximport batch IN -o OUT --results R --jobs min(cores, 8) --timeout 2 --host-lib TRAP

over the first COUNT / 10 of them and then over all, OUT and R in /dev/shm so
that the disk's flushes stay out of it, and checks that

  - the results file holds exactly one line per return, with its status:
    crashed, timedOut or converted, and every converted return its output;
  - the parent's peak resident memory (its VmHWM, read from /proc every
    0.02 s: it only rises, so a sample misses at most the last 0.02 s)
    grows by at most 1 KiB a file from the small run to the large;
  - the workers' memory stays flat: the largest VmHWM of the live workers,
    sampled every 0.5 s, never exceeds what it was over the first quarter
    of the run by more than 10% (and 2 MiB);
  - the parent's open descriptors (sampled every 0.5 s) stay within
    16 + 4 a worker;
  - once the batch has ended, no process it started is left (found by a
    variable set in the batch's environment, which its workers inherit) and
    OUT holds no staging folder.

It prints the figures and exits 1 if a check fails. The machine's other work
shows in the times; the memory and descriptor figures do not depend on it.
The parent's VmHWM is read rather than taken from wait4 (as /usr/bin/time
does), whose peak folds in the reaped workers' and the forking Python's.

    bench/soak.py                     build lximport and the trap host in
                                      build/bench, then soak 100,000 returns
                                      (several minutes)
    bench/soak.py --count 20000       a shorter soak
    bench/soak.py --smoke             2,000 returns, a few seconds: the checks
                                      alone, as scripts/bench-smoke.sh runs it
    bench/soak.py --lximport PATH --host-lib PATH
                                      soak those (e.g. the native build's
                                      build/native/tools/cli/lximport and
                                      build/native/tests/liblxtraphost.so)
    bench/soak.py --no-build          use the build tree as it is
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE_JSON = os.path.join(ROOT, "examples", "sample-return.json")
SAMPLE_EIN = "36-4179255"
PER_FOLDER = 1000
PLAIN_VARIANTS = 4
TIMEOUT_SECONDS = 2
MEMORY_FOLDER = "/dev/shm"
MARKER = "LXIMPORT_SOAK_RUN"
PARENT_PERIOD = 0.02
TREE_PERIOD = 0.5
# Bounds of the checks.
PARENT_GROWTH_PER_FILE = 1024
WORKER_GROWTH_SHARE = 0.10
WORKER_GROWTH_FLOOR_KIB = 2048


def kind(index):
    """What return number index makes the host do; the three never coincide
    (a crash falls on 50 mod 100, a hang on 99, a slow return on 37)."""
    if index % 2000 == 1999:
        return "hang"
    if index % 500 == 250:
        return "crash"
    if index % 100 == 37:
        return "slow"
    return "plain"


EXPECTED = {"plain": "converted", "slow": "converted", "crash": "crashed", "hang": "timedOut"}


def relative_path(index):
    return "%03d/return-%06d.ret" % (index // PER_FOLDER, index)


def pack_variants(lximport, scratch):
    """Packed returns: a few plain ones (EINs apart) and one of each trap."""
    text = open(SAMPLE_JSON, encoding="utf-8").read()
    if SAMPLE_EIN not in text:
        raise SystemExit("soak: %s no longer holds the EIN %s" % (SAMPLE_JSON, SAMPLE_EIN))
    eins = {"plain-%d" % v: "36-%07d" % (4179255 + v) for v in range(PLAIN_VARIANTS)}
    eins.update({"crash": "TRAP-CRASH", "hang": "TRAP-HANG", "slow": "TRAP-SLOW"})
    packed = {}
    for name, ein in eins.items():
        description = os.path.join(scratch, name + ".json")
        with open(description, "w", encoding="utf-8") as out:
            out.write(text.replace(SAMPLE_EIN, ein))
        packed[name] = os.path.join(scratch, name + ".ret")
        subprocess.run([lximport, "pack", description, "-o", packed[name]], check=True,
                       stdout=subprocess.DEVNULL)
    return packed


def generate(packed, root, count):
    """root/NNN/return-NNNNNN.ret for 0 <= N < count, copies of packed: a
    batch converts a file once however many links reach it, so each return
    must be a file of its own."""
    for index in range(count):
        what = kind(index)
        source = packed["plain-%d" % (index % PLAIN_VARIANTS)] if what == "plain" else packed[what]
        target = os.path.join(root, relative_path(index))
        if index % PER_FOLDER == 0:
            os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)


def read_status(pid):
    """The VmHWM and VmRSS of a process in KiB, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            fields = dict(line.split(":", 1) for line in status if line.startswith(("VmHWM", "VmRSS")))
        return int(fields["VmHWM"].split()[0]), int(fields["VmRSS"].split()[0])
    except (FileNotFoundError, ProcessLookupError, KeyError):
        return None


def children(pid):
    """The processes started by any thread of pid."""
    found = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as listed:
                found.extend(int(child) for child in listed.read().split())
    except (FileNotFoundError, ProcessLookupError):
        pass
    return found


def descriptors(pid):
    try:
        return len(os.listdir("/proc/%d/fd" % pid))
    except (FileNotFoundError, ProcessLookupError):
        return None


def marked_processes(token):
    """Live processes whose environment carries this run's marker."""
    needle = ("%s=%s" % (MARKER, token)).encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as environ:
                if needle in environ.read().split(b"\0"):
                    with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                        found.append((int(entry), cmdline.read().replace(b"\0", b" ").decode(errors="replace")))
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            continue
    return found


class Watch:
    """Samples of the parent and its workers while the batch runs."""

    def __init__(self):
        self.parent_hwm = 0
        self.converting_hwm = None  # the parent's peak when the last return was done
        self.worker_peaks = []  # (seconds, the largest VmHWM of the live workers)
        self.fds = []  # (seconds, the parent's open descriptors)
        self.workers = {}  # pid: [first seen, last seen, first VmRSS, last VmRSS]

    def parent(self, pid):
        status = read_status(pid)
        if status:
            self.parent_hwm = max(self.parent_hwm, status[0])

    def tree(self, pid, seconds):
        count = descriptors(pid)
        if count is not None:
            self.fds.append((seconds, count))
        peak = 0
        for child in children(pid):
            status = read_status(child)
            if not status:
                continue
            peak = max(peak, status[0])
            seen = self.workers.setdefault(child, [seconds, seconds, status[1], status[1]])
            seen[1], seen[3] = seconds, status[1]
        if peak:
            self.worker_peaks.append((seconds, peak))


def all_done(err_path):
    """Whether the batch's progress says the last return is done: what it
    does after that (the results rewritten sorted, the overview) is its
    wrap-up."""
    with open(err_path, errors="replace") as err:
        return " returns (100%)" in err.read()


def run_batch(lximport, host, inputs, count, scratch, jobs):
    """Runs one batch over inputs (count returns) and checks it; returns
    (figures, failures)."""
    out = os.path.join(scratch, "out")
    results = os.path.join(scratch, "results.jsonl")
    err_path = os.path.join(scratch, "stderr.txt")
    token = "%d-%d-%d" % (os.getpid(), count, time.time_ns())
    env = dict(os.environ, **{MARKER: token})
    watch = Watch()
    command = [lximport, "batch", inputs, "-o", out, "--results", results, "--jobs", str(jobs),
               "--timeout", str(TIMEOUT_SECONDS), "--host-lib", host]
    with open(err_path, "w") as err:
        start = time.monotonic()
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=err, env=env)
        next_tree = start
        while process.poll() is None:
            now = time.monotonic()
            watch.parent(process.pid)
            if watch.converting_hwm is None and all_done(err_path):
                watch.converting_hwm = watch.parent_hwm
            if now >= next_tree:
                watch.tree(process.pid, now - start)
                next_tree = now + TREE_PERIOD
            time.sleep(PARENT_PERIOD)
        elapsed = time.monotonic() - start
    failures = []
    left = marked_processes(token)
    if left:
        failures.append("%d processes of the batch are left after it ended: %s"
                        % (len(left), "; ".join("%d %s" % item for item in left[:5])))
        for pid, _ in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    expected_exit = 0 if all(kind(index) in ("plain", "slow") for index in range(count)) else 20
    if process.returncode != expected_exit:
        tail = open(err_path, errors="replace").read()[-2000:]
        failures.append("lximport batch ended with %d, not %d:\n%s"
                        % (process.returncode, expected_exit, tail))

    statuses = {}
    lines = 0
    prefix = inputs + "/"
    with open(results, encoding="utf-8") as listed:
        for text in listed:
            line = json.loads(text)
            if "batch" in line and "input" not in line:
                continue  # the record of the batch itself
            lines += 1
            name = line["input"]
            relative = name[len(prefix):]
            if not name.startswith(prefix) or relative in statuses:
                failures.append("the results file has an unexpected or second line for %s" % name)
                continue
            statuses[relative] = (line["status"], line.get("output"))
    counts = {}
    wrong = []
    for index in range(count):
        name = relative_path(index)
        status, output = statuses.pop(name, ("missing", None))
        counts[status] = counts.get(status, 0) + 1
        expected = EXPECTED[kind(index)]
        if status != expected:
            wrong.append("%s: %s, not %s" % (name, status, expected))
        elif status == "converted" and not (output and os.path.isfile(output)):
            wrong.append("%s: converted, but its output %s is not there" % (name, output))
    if lines != count:
        failures.append("the results file has %d lines for %d returns" % (lines, count))
    if wrong:
        failures.append("%d returns got the wrong status or output, the first: %s"
                        % (len(wrong), "; ".join(wrong[:5])))
    staging = [os.path.join(folder, name) for folder, names, _ in os.walk(out)
               for name in names if name.startswith(".")]
    if staging:
        failures.append("staging folders are left in OUTDIR: %s" % ", ".join(staging[:5]))

    fd_counts = [n for _, n in watch.fds]
    fd_bound = 16 + 4 * jobs
    if fd_counts and max(fd_counts) > fd_bound:
        failures.append("the parent held up to %d descriptors (bound %d)" % (max(fd_counts), fd_bound))
    figures = {"count": count, "seconds": elapsed, "rate": count / elapsed, "counts": counts,
               "parent_hwm_kib": watch.parent_hwm, "converting_hwm_kib": watch.converting_hwm,
               "worker_peaks": watch.worker_peaks,
               "fds": watch.fds, "fd_bound": fd_bound, "workers": watch.workers}
    return figures, failures


def check_workers(figures):
    """The workers' peak over the run against its first quarter (at least
    three samples: the first may find a worker still starting)."""
    peaks = figures["worker_peaks"]
    if not peaks:
        return ["no worker was ever sampled"]
    reference = max(kib for _, kib in peaks[:max(3, len(peaks) // 4)])
    allowed = reference + max(WORKER_GROWTH_FLOOR_KIB, reference * WORKER_GROWTH_SHARE)
    highest = max(kib for _, kib in peaks)
    figures["worker_reference_kib"] = reference
    if highest > allowed:
        return ["the workers' peak rose from %d KiB over the first quarter to %d KiB (bound %d)"
                % (reference, highest, allowed)]
    return []


def mib(kib):
    return "%.1f MiB" % (kib / 1024.0)


def report(small, large, jobs, growth, enforced):
    lines = ["Soak of lximport batch (--jobs %d, --timeout %d, trap host)" % (jobs, TIMEOUT_SECONDS)]
    for figures in (small, large):
        counts = ", ".join("%d %s" % (n, status) for status, n in sorted(figures["counts"].items()))
        lines.append("  %7d returns: %7.1f s, %7.1f returns/s; %s" % (
            figures["count"], figures["seconds"], figures["rate"], counts))
    lines.append("  parent's peak (VmHWM): %s at %d returns, %s at %d: %.1f bytes a file (bound %s)" % (
        mib(small["parent_hwm_kib"]), small["count"], mib(large["parent_hwm_kib"]), large["count"],
        growth, PARENT_GROWTH_PER_FILE if enforced else "none: too few files to tell"))
    if small["converting_hwm_kib"] and large["converting_hwm_kib"]:
        lines.append("    of which while converting (until the last return was done): %s and %s, "
                     "%.1f bytes a file" % (
                         mib(small["converting_hwm_kib"]), mib(large["converting_hwm_kib"]),
                         (large["converting_hwm_kib"] - small["converting_hwm_kib"]) * 1024.0
                         / (large["count"] - small["count"])))
    peaks = large["worker_peaks"]
    lines.append("  workers' peak (largest VmHWM of the live ones, %d samples): first %s, last %s, "
                 "max %s, first quarter's max %s" % (
                     len(peaks), mib(peaks[0][1]), mib(peaks[-1][1]), mib(max(k for _, k in peaks)),
                     mib(large.get("worker_reference_kib", 0))))
    workers = large["workers"]
    oldest = max(workers.values(), key=lambda seen: seen[1] - seen[0])
    lines.append("  %d workers in all; the longest-lived (%.0f s) went from VmRSS %s to %s" % (
        len(workers), oldest[1] - oldest[0], mib(oldest[2]), mib(oldest[3])))
    fds = [n for _, n in large["fds"]]
    lines.append("  parent's descriptors (%d samples): first %d, last %d, max %d (bound %d)" % (
        len(fds), fds[0], fds[-1], max(fds), large["fd_bound"]))
    lines.append("  (times shared with whatever else the machine runs)")
    return lines


def build(tree, targets):
    """Builds targets in a benchmark tree, configured as bench/report's x86-64
    one (whose choice of the CLI stays when it is not wanted here)."""
    tools = ["-DLX_BUILD_TOOLS=ON"] if "lximport_cli" in targets else []
    subprocess.run(["cmake", "-S", ROOT, "-B", tree, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DLX_BUILD_BENCH=ON", "-DLX_BUILD_TESTS=OFF"] + tools,
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", tree, "-j", "6", "--target"] + targets, check=True,
                   stdout=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--smoke", action="store_true", help="2,000 returns")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--lximport", help="the lximport to soak (default: the build tree's)")
    parser.add_argument("--host-lib", help="the trap host (default: the build tree's)")
    args = parser.parse_args()
    count = 2000 if args.smoke else args.count
    if count < 2000:
        raise SystemExit("soak: --count must be at least 2,000, to meet a hang")
    tree = os.path.abspath(args.build_dir)
    targets = ([] if args.lximport else ["lximport_cli"]) + ([] if args.host_lib else ["lx_bench_traphost"])
    if targets and not args.no_build:
        build(tree, targets)
    lximport = os.path.abspath(args.lximport or os.path.join(tree, "tools", "cli", "lximport"))
    host = os.path.abspath(args.host_lib or os.path.join(tree, "bench", "liblx_bench_traphost.so"))
    jobs = min(os.cpu_count() or 1, 8)

    scratch_base = MEMORY_FOLDER if os.path.isdir(MEMORY_FOLDER) else None
    failures = []
    with tempfile.TemporaryDirectory(prefix="lximport-soak-") as inputs, \
            tempfile.TemporaryDirectory(prefix="lximport-soak-", dir=scratch_base) as scratch:
        packed = pack_variants(lximport, inputs)
        small_count = count // 10
        small_root = os.path.join(inputs, "small")
        large_root = os.path.join(inputs, "large")
        generate(packed, small_root, small_count)
        generate(packed, large_root, count)
        runs = []
        for root, n in ((small_root, small_count), (large_root, count)):
            run_scratch = os.path.join(scratch, str(n))
            os.mkdir(run_scratch)
            figures, found = run_batch(lximport, host, root, n, run_scratch, jobs)
            failures += ["%d returns: %s" % (n, failure) for failure in found]
            runs.append(figures)
            shutil.rmtree(run_scratch)
        small, large = runs
        failures += check_workers(large)
        growth = (large["parent_hwm_kib"] - small["parent_hwm_kib"]) * 1024.0 / (count - small_count)
        # A smoke's 1,800 files would hide 1 KiB each under the allocator's
        # own steps.
        enforced = not args.smoke
        if enforced and growth > PARENT_GROWTH_PER_FILE:
            failures.append("the parent's peak grew by %.0f bytes a file (bound %d)"
                            % (growth, PARENT_GROWTH_PER_FILE))
        if large["worker_peaks"] and large["fds"]:
            print("\n".join(report(small, large, jobs, growth, enforced)))
    for failure in failures:
        print("soak: FAILED: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
