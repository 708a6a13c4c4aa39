"""The batch command at scale, for bench/report.

Generates returns in a folder tree (20 variants of the bundled sample, packed
by `lximport pack`, written under 100 folders), then times `lximport batch`
over them with --jobs 1 and with --jobs min(cores, 8), into a folder on the
disk and again into one in memory (/dev/shm), and measures the peak resident
memory of the whole batch (the parent and every worker, summed, as sampled
from /proc) at two sizes. Every run must convert every return.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time

VARIANTS = 20
FOLDERS = 100
SAMPLE_EIN = "36-4179255"
MEMORY_FOLDER = "/dev/shm"


def generate(lximport, sample_json, root, count):
    """count returns under root/NN/, each a copy of one of the variants."""
    packed = []
    with tempfile.TemporaryDirectory() as scratch:
        text = open(sample_json, encoding="utf-8").read()
        for v in range(VARIANTS):
            description = os.path.join(scratch, "v%d.json" % v)
            with open(description, "w", encoding="utf-8") as out:
                out.write(text.replace(SAMPLE_EIN, "36-%07d" % (4179255 + v)))
            target = os.path.join(scratch, "v%d.ret" % v)
            subprocess.run([lximport, "pack", description, "-o", target], check=True)
            packed.append(open(target, "rb").read())
    for i in range(count):
        folder = os.path.join(root, "%02d" % (i % FOLDERS))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "client %05d.ret" % i), "wb") as out:
            out.write(packed[i % VARIANTS])


def _tree_rss_kib(pid):
    """Resident memory of the process and all its descendants, in KiB."""
    total = 0
    pending = [pid]
    while pending:
        current = pending.pop()
        try:
            with open("/proc/%d/status" % current) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
            with open("/proc/%d/task/%d/children" % (current, current)) as children:
                pending.extend(int(child) for child in children.read().split())
        except (FileNotFoundError, ProcessLookupError):
            continue
    return total


def run_batch(lximport, inputs, outdir, jobs):
    """(seconds, peak KiB of the process tree, results) of one batch run."""
    shutil.rmtree(outdir, ignore_errors=True)
    results = outdir + ".jsonl"
    # A results file of an earlier run is the record of a migration: a new
    # batch is refused over it.
    if os.path.exists(results):
        os.remove(results)
    start = time.monotonic()
    process = subprocess.Popen([lximport, "batch", inputs, "-o", outdir, "--jobs", str(jobs),
                                "--results", results], stderr=subprocess.PIPE, text=True)
    peak = 0
    while process.poll() is None:
        peak = max(peak, _tree_rss_kib(process.pid))
        time.sleep(0.01)
    elapsed = time.monotonic() - start
    err = process.stderr.read()
    if process.returncode != 0:
        raise SystemExit("lximport batch failed (%d):\n%s" % (process.returncode, err[-2000:]))
    # Each return's line; the first line records the batch itself.
    lines = [json.loads(line) for line in open(results, encoding="utf-8")]
    statuses = [line["status"] for line in lines if "status" in line]
    return elapsed, peak, statuses


def measure(lximport, sample_json, work, sizes, runs):
    """The figures: sizes is (small, large), the large one also timed; each
    the best of runs (the shortest time, the smallest peak): the disk's
    flushes, shared with whatever else the machine does, vary the most."""
    small, large = sizes
    jobs = min(os.cpu_count() or 1, 8)
    root = os.path.join(work, "returns")
    shutil.rmtree(work, ignore_errors=True)
    figures = {"jobs": jobs, "small_count": small, "large_count": large}
    memory_out = os.path.join(MEMORY_FOLDER, "lximport-batch-bench-%d" % os.getpid())
    try:
        generate(lximport, sample_json, root, large)
        small_root = os.path.join(work, "returns-small")
        for i in range(small):
            name = "%02d/client %05d.ret" % (i % FOLDERS, i)
            os.makedirs(os.path.dirname(os.path.join(small_root, name)), exist_ok=True)
            os.link(os.path.join(root, name), os.path.join(small_root, name))
        out = os.path.join(work, "out")
        # The same in memory: the reference library flushes each output to
        # the disk, whose flushes the workers share; without them the batch's
        # own scaling shows.
        plan = [("one", root, large, 1, out), ("many", root, large, jobs, out),
                ("small", small_root, small, jobs, out)]
        if os.path.isdir(MEMORY_FOLDER):
            plan += [("one_memory", root, large, 1, memory_out),
                     ("many_memory", root, large, jobs, memory_out)]
        for label, inputs, count, j, out in plan:
            timings = []
            for _ in range(runs):
                seconds, peak, statuses = run_batch(lximport, inputs, out, j)
                if statuses.count("converted") != count:
                    raise SystemExit("lximport batch converted %d of %d returns"
                                     % (statuses.count("converted"), count))
                timings.append((seconds, peak))
            best = {"seconds": min(t[0] for t in timings), "peak_kib": min(t[1] for t in timings)}
            best["rate"] = count / best["seconds"]
            figures[label] = best
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(memory_out, ignore_errors=True)
        # The results file and the overview page the batch writes beside its
        # output folder.
        for beside in (".jsonl", ".html"):
            if os.path.exists(memory_out + beside):
                os.remove(memory_out + beside)
    return figures


def report_lines(figures):
    one, many, small = figures["one"], figures["many"], figures["small"]
    jobs = figures["jobs"]
    speedup = many["rate"] / one["rate"]
    memory_ratio = many["peak_kib"] / small["peak_kib"]
    lines = [
        "Batch conversion (lximport batch, %d returns in %d folders)" % (figures["large_count"], FOLDERS),
        "  OUTDIR on the disk:  --jobs 1  %8.1f returns/s" % one["rate"],
        "                       --jobs %-2d %8.1f returns/s   speed-up %.2f (bound %.2f)"
        % (jobs, many["rate"], speedup, 0.7 * jobs),
    ]
    if "one_memory" in figures:
        one_memory, many_memory = figures["one_memory"], figures["many_memory"]
        lines += [
            "  OUTDIR in memory:    --jobs 1  %8.1f returns/s" % one_memory["rate"],
            "                       --jobs %-2d %8.1f returns/s   speed-up %.2f (bound %.2f)"
            % (jobs, many_memory["rate"], many_memory["rate"] / one_memory["rate"], 0.7 * jobs),
        ]
    return lines + [
        "  peak memory, parent and workers: %.1f MiB at %d returns, %.1f MiB at %d: ratio %.2f "
        "(bound 1.20)" % (small["peak_kib"] / 1024.0, figures["small_count"], many["peak_kib"] / 1024.0,
                          figures["large_count"], memory_ratio),
    ]
