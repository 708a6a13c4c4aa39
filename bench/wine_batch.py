"""lximport.exe batch under Wine, for bench/report.

Times the Windows tool's batch over two counts of generated returns (the
batch figures' own variants of the bundled sample, converted into the
reference lxform.dll beside lximport.exe) with --jobs 1 and with --jobs 4, and
counts under `strace -f` the system calls of the batch with one job. The
cost of a return is the difference between the two counts' runs divided by
the difference in returns: what starting Wine, the batch and its first worker
costs cancels out. Each figure is the best of the runs (the shortest time, the
fewest calls).

One Wine server runs for the whole measurement, started after any earlier
server of the prefix has ended and checked to be the one running, so that no
batch pays for a server's start. The tally is made per process and leaves out
every process that runs the server, should a batch still start one: what is
counted is what the tool's processes ask of the system, the server round trips
among them, never the server's own calls.
"""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import batch_scale

# The system calls that the table names one by one; the rest are summed.
SHOWN_CALLS = 6
# Fewer returns between the two counts than this tell nothing of a return's
# cost: Wine's start alone varies by more than a few returns take.
MIN_RETURNS_APART = 50
# How long a started server must stay up to be taken for the prefix's own
# (one that finds another server running exits at once), and how long an
# earlier server may take to end after its last client.
SERVER_SETTLE_SECONDS = 1.0
SERVER_END_SECONDS = 120
# A line of `strace -f -o FILE`: the process, then a call, its resumption, a
# signal or an exit.
TRACE_LINE = re.compile(r"^(\d+) +(?:<\.\.\. ([a-z0-9_]+) resumed>|([a-z0-9_]+)\()")
RETURNED = re.compile(r"= (\d+)(?: <[^>]*>)?$")
EXECVE_PATH = re.compile(r'execve\("([^"]*)"')
FORKS = {"clone", "clone3", "fork", "vfork"}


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
        # Every call of every process, its strings cut short (paths stay whole).
        command = ["strace", "-f", "-qq", "-s", "0", "-o", strace_out] + command
    # The batch's words go to a file, not a pipe: the Wine services that a
    # prefix's first program starts inherit it and live on with the server,
    # and reading a pipe to its end would wait for them.
    with tempfile.TemporaryFile() as words:
        start = time.monotonic()
        done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=words)
        elapsed = time.monotonic() - start
        if done.returncode != 0:
            words.seek(0)
            raise SystemExit("lximport.exe batch failed (%d):\n%s" % (
                done.returncode, words.read()[-2000:].decode("utf-8", "replace")))
    # Each return's line; the first line records the batch itself.
    lines = [json.loads(line) for line in open(results, encoding="utf-8")]
    return elapsed, sum(1 for line in lines if line.get("status") == "converted")


def strace_counts(path):
    """({system call: calls}, total, processes counted, server processes left
    out) from a trace of `strace -f -o`. A process that runs the Wine server
    (a Wine program starts one when it finds none), and every process it
    starts, is left out: those calls are the server's, not the tool's."""
    calls = {}
    parent = {}
    server = set()
    for line in open(path, encoding="utf-8", errors="replace"):
        match = TRACE_LINE.match(line)
        if not match:
            continue
        pid = int(match.group(1))
        resumed, name = match.group(2), match.group(3)
        if name:
            per_pid = calls.setdefault(pid, {})
            per_pid[name] = per_pid.get(name, 0) + 1
            if name == "execve":
                program = EXECVE_PATH.match(line, match.start(3))
                if program and os.path.basename(program.group(1)).startswith("wineserver"):
                    server.add(pid)
        # A fork's child, from its return, whole or resumed.
        if (name or resumed) in FORKS and "<unfinished ...>" not in line:
            child = RETURNED.search(line.rstrip())
            if child:
                parent[int(child.group(1))] = pid

    def runs_server(pid):
        seen = set()
        while pid is not None and pid not in seen:
            if pid in server:
                return True
            seen.add(pid)
            pid = parent.get(pid)
        return False

    counts = {}
    left_out = 0
    for pid, per_pid in calls.items():
        if runs_server(pid):
            left_out += 1
            continue
        for name, n in per_pid.items():
            counts[name] = counts.get(name, 0) + n
    return counts, sum(counts.values()), len(calls) - left_out, left_out


def start_server(env):
    """A Wine server of the prefix that stays up a minute past its last
    client: started once any earlier one (wineboot's, a test's) has ended,
    and kept only when it stays up, as one that finds a server running exits
    at once."""
    for _ in range(3):
        try:
            subprocess.run(["wineserver", "-w"], env=env, timeout=SERVER_END_SECONDS,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            raise SystemExit("the Wine server of %s did not end within %d s; end it with "
                             "`WINEPREFIX=%s wineserver -k`" % (env["WINEPREFIX"], SERVER_END_SECONDS,
                                                                 env["WINEPREFIX"]))
        server = subprocess.Popen(["wineserver", "-f", "-p60"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            server.wait(timeout=SERVER_SETTLE_SECONDS)
        except subprocess.TimeoutExpired:
            return server
    raise SystemExit("no Wine server of its own could be started for %s" % env["WINEPREFIX"])


def check_server(server):
    if server.poll() is not None:
        raise SystemExit("the Wine server ended during the measurement")


def per_return(fewer_total, more_total, fewer, more):
    """The cost of one return from the two counts' totals, or None when the
    counts are too close or the difference is not positive to tell it."""
    difference = more_total - fewer_total
    if more - fewer < MIN_RETURNS_APART or difference <= 0:
        return None
    return difference / (more - fewer)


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
        server = start_server(env)
        sets = {}
        for count in (fewer, more):
            root = os.path.join(work, "returns-%d" % count)
            batch_scale.generate(lximport, sample_json, root, count)
            sets[count] = root
        out = os.path.join(work, "out")
        run_batch(exe, sets[fewer], out, 1, env)  # the prefix's and the caches' first use
        for jobs in (1, 4):
            seconds = {fewer: [], more: []}
            # The two counts in turn, so that a change in the machine's load
            # falls on both.
            for _ in range(runs):
                for count in (fewer, more):
                    elapsed, converted = run_batch(exe, sets[count], out, jobs, env)
                    if converted != count:
                        raise SystemExit("lximport.exe batch converted %d of %d returns" % (converted, count))
                    seconds[count].append(elapsed)
            check_server(server)
            best = {count: min(times) for count, times in seconds.items()}
            figures["jobs%d" % jobs] = {"seconds": best,
                                        "per_return": per_return(best[fewer], best[more], fewer, more)}
        if shutil.which("strace"):
            tallies = {fewer: [], more: []}
            trace = os.path.join(work, "strace.txt")
            for _ in range(runs):
                for count in (fewer, more):
                    run_batch(exe, sets[count], out, 1, env, trace)
                    tallies[count].append(strace_counts(trace))
                    os.remove(trace)
            check_server(server)
            calls = {count: min(runs_, key=lambda tally: tally[1]) for count, runs_ in tallies.items()}
            whole = per_return(calls[fewer][1], calls[more][1], fewer, more)
            per_kind = {}
            if whole is not None:
                for name in set(calls[fewer][0]) | set(calls[more][0]):
                    per_kind[name] = (calls[more][0].get(name, 0) - calls[fewer][0].get(name, 0)) / (more - fewer)
            figures["calls"] = {"per_return": whole,
                                "totals": {count: calls[count][1] for count in calls},
                                "start": None if whole is None else calls[fewer][1] - fewer * whole,
                                "processes": max(calls[count][2] for count in calls),
                                "server_processes": max(calls[count][3] for count in calls),
                                "per_kind": per_kind}
        else:
            figures["calls"] = None
    finally:
        # The server is the measurement's own (start_server saw to that): it
        # ends with it, and a prefix of its own with every process left in it.
        if server is not None:
            if own_prefix:
                subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
            elif server.poll() is None:
                server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    return figures


def report_lines(figures):
    lines = ["Windows batch under Wine (lximport.exe batch, a worker's cost per return)"]
    if "skipped" in figures:
        return lines + ["  not measured: " + figures["skipped"]]
    fewer, more = figures["fewer"], figures["more"]
    too_short = "the runs are too short to tell"
    for jobs in (1, 4):
        timing = figures["jobs%d" % jobs]
        cost = too_short if timing["per_return"] is None else "%6.2f ms a return" % (timing["per_return"] * 1e3)
        lines.append("  --jobs %d  %s   (%d returns %.2f s, %d returns %.2f s)" % (
            jobs, cost, fewer, timing["seconds"][fewer], more, timing["seconds"][more]))
    calls = figures["calls"]
    if calls is None:
        return lines + ["  system calls not counted: strace is not installed"]
    counted = "(strace -f, %d processes counted, %d of the Wine server left out)" % (
        calls["processes"], calls["server_processes"])
    if calls["per_return"] is None:
        return lines + ["  system calls a return, --jobs 1: %s %s; %d and %d in all" % (
            too_short, counted, calls["totals"][fewer], calls["totals"][more])]
    lines.append("  system calls a return, --jobs 1: %.0f %s; the batch's start and end %.0f" % (
        calls["per_return"], counted, calls["start"]))
    ranked = sorted(calls["per_kind"].items(), key=lambda item: -item[1])
    shown = ranked[:SHOWN_CALLS]
    rest = sum(n for _, n in ranked[SHOWN_CALLS:])
    lines.append("    " + ", ".join("%s %.0f" % (name, n) for name, n in shown) + ", others %.0f" % rest)
    return lines
