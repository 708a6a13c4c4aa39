"""lximport.exe batch under Wine, for bench/report.

Times the Windows tool's batch over two counts of generated returns (the
batch figures' own variants of the bundled sample, converted into the
reference lxform.dll beside lximport.exe) with --jobs 1 and with --jobs 4, and
counts under `strace -c -f` the system calls of the batch with one job. The
cost of a return is the difference between the two counts' runs divided by
the difference in returns: what starting Wine, the batch and its first worker
costs cancels out. Each figure is the best of the runs (the shortest time, the
fewest calls).

The Wine server runs before the first timed batch and lingers for the whole
measurement, so that neither its start nor its own calls are counted: what is
counted is what the tool's processes ask of the system, the server round trips
among them.
"""

import json
import os
import re
import shutil
import subprocess
import time

import batch_scale

# The system calls that the table names one by one; the rest are summed.
SHOWN_CALLS = 6


def wine_environment(prefix):
    env = dict(os.environ)
    env.update({"WINEPREFIX": prefix, "WINEDEBUG": "-all", "LANG": "C.UTF-8"})
    return env


def windows_path(path):
    # Wine's Z: drive is the root of the file system.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_batch(exe, inputs, outdir, jobs, env, strace_out=None):
    """Seconds of one batch run; every return must convert."""
    shutil.rmtree(outdir, ignore_errors=True)
    results = outdir + ".jsonl"
    if os.path.exists(results):
        os.remove(results)
    command = ["wine", exe, "batch", windows_path(inputs), "-o", windows_path(outdir),
               "--jobs", str(jobs), "--results", windows_path(results)]
    if strace_out:
        command = ["strace", "-c", "-f", "-o", strace_out] + command
    start = time.monotonic()
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.monotonic() - start
    if done.returncode != 0:
        raise SystemExit("lximport.exe batch failed (%d):\n%s" % (done.returncode, done.stderr[-2000:]))
    # Each return's line; the first line records the batch itself.
    lines = [json.loads(line) for line in open(results, encoding="utf-8")]
    return elapsed, sum(1 for line in lines if line.get("status") == "converted")


def strace_counts(path):
    """{system call: calls} and their total from strace -c's tables (one for
    each of the processes' modes: Wine's loader is 64-bit, the program 32)."""
    counts = {}
    for line in open(path, encoding="utf-8"):
        fields = line.split()
        # % time, seconds, usecs/call, calls, [errors,] name
        if len(fields) < 5 or not re.fullmatch(r"[0-9.]+", fields[0]) or fields[-1] == "total":
            continue
        counts[fields[-1]] = counts.get(fields[-1], 0) + int(fields[3])
    return counts, sum(counts.values())


def measure(exe, lximport, sample_json, work, counts, runs, prefix=None):
    """The figures: counts is (fewer, more) returns."""
    if not shutil.which("wine"):
        return {"skipped": "wine is not installed"}
    if not os.path.exists(exe):
        return {"skipped": "no %s (build the mingw preset)" % exe}
    fewer, more = counts
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    own_prefix = prefix is None
    prefix = prefix or os.path.join(work, "wineprefix")
    env = wine_environment(prefix)
    figures = {"fewer": fewer, "more": more}
    server = None
    try:
        if own_prefix:
            subprocess.run(["wineboot", "--init"], env=env, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        # A server that outlives each batch by a minute: started here, so
        # that no batch pays for it and strace does not follow it.
        server = subprocess.Popen(["wineserver", "-f", "-p60"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        sets = {}
        for count in (fewer, more):
            root = os.path.join(work, "returns-%d" % count)
            batch_scale.generate(lximport, sample_json, root, count)
            sets[count] = root
        out = os.path.join(work, "out")
        run_batch(exe, sets[fewer], out, 1, env)  # the prefix's and the caches' first use
        for jobs in (1, 4):
            best = {}
            for count in (fewer, more):
                seconds = []
                for _ in range(runs):
                    elapsed, converted = run_batch(exe, sets[count], out, jobs, env)
                    if converted != count:
                        raise SystemExit("lximport.exe batch converted %d of %d returns" % (converted, count))
                    seconds.append(elapsed)
                best[count] = min(seconds)
            figures["jobs%d" % jobs] = {"seconds": best,
                                        "per_return": (best[more] - best[fewer]) / (more - fewer)}
        if shutil.which("strace"):
            calls = {}
            for count in (fewer, more):
                tallies = []
                for _ in range(runs):
                    trace = os.path.join(work, "strace-%d.txt" % count)
                    run_batch(exe, sets[count], out, 1, env, trace)
                    tallies.append(strace_counts(trace))
                calls[count] = min(tallies, key=lambda tally: tally[1])
            per_kind = {}
            for name in set(calls[fewer][0]) | set(calls[more][0]):
                per_kind[name] = (calls[more][0].get(name, 0) - calls[fewer][0].get(name, 0)) / (more - fewer)
            figures["calls"] = {"per_return": (calls[more][1] - calls[fewer][1]) / (more - fewer),
                                "start": calls[fewer][1] - fewer * (calls[more][1] - calls[fewer][1]) /
                                (more - fewer),
                                "per_kind": per_kind}
        else:
            figures["calls"] = None
    finally:
        # A prefix of its own goes with its server; a given one's server
        # may be another's, and ends by itself.
        if server is not None and own_prefix:
            subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    return figures


def report_lines(figures):
    lines = ["Windows batch under Wine (lximport.exe batch, a worker's cost per return)"]
    if "skipped" in figures:
        return lines + ["  not measured: " + figures["skipped"]]
    fewer, more = figures["fewer"], figures["more"]
    for jobs in (1, 4):
        timing = figures["jobs%d" % jobs]
        lines.append("  --jobs %d  %6.2f ms a return   (%d returns %.2f s, %d returns %.2f s)" % (
            jobs, timing["per_return"] * 1e3, fewer, timing["seconds"][fewer], more, timing["seconds"][more]))
    calls = figures["calls"]
    if calls is None:
        return lines + ["  system calls not counted: strace is not installed"]
    lines.append("  system calls a return, --jobs 1 (strace -c -f): %.0f; the batch's start and end %.0f" % (
        calls["per_return"], calls["start"]))
    ranked = sorted(calls["per_kind"].items(), key=lambda item: -item[1])
    shown = ranked[:SHOWN_CALLS]
    rest = sum(n for _, n in ranked[SHOWN_CALLS:])
    lines.append("    " + ", ".join("%s %.0f" % (name, n) for name, n in shown) + ", others %.0f" % rest)
    return lines
