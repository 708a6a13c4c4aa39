#!/usr/bin/env python3
"""bench/wine_batch.py's tally of a traced batch and its per-return figures.

A batch that finds no Wine server running starts one, and strace follows it:
the server's calls (epoll_wait and its reads of every client's requests) must
never count as the tool's. The trace below is in the form `strace -f -qq -o`
writes, with the turns a real one takes: a call cut by another process's
line and resumed, a fork's child seen before its parent's fork returns, the
server's daemon forked after its exec.

  wine_tally_test.py BENCH_FOLDER
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv.pop(1))
import wine_batch  # noqa: E402

TRACE = """\
100 execve("/usr/bin/wine", [...], 0x7ffe /* 49 vars */) = 0
100 rt_sigprocmask(SIG_BLOCK, [HUP INT], [], 8) = 0
100 clone(child_stack=NULL, flags=CLONE_CHILD_CLEARTID|CLONE_CHILD_SETTID|SIGCHLD, child_tidptr=0xf7ed) = 101
101 execve("/usr/lib/wine/wineserver", [...], 0xfff2 /* 51 vars */) = 0
101 execve("/usr/lib/wine/wineserver32", [...], 0x558f /* 51 vars */) = 0
101 clone(child_stack=NULL, flags=CLONE_CHILD_CLEARTID|CLONE_CHILD_SETTID|SIGCHLD <unfinished ...>
102 epoll_wait(5, [], 128, 0)          = 0
100 read(4,  <unfinished ...>
101 <... clone resumed>, child_tidptr=0xf7ee) = 102
102 epoll_wait(5,  <unfinished ...>
100 <... read resumed>, 64)            = 64
102 <... epoll_wait resumed>[], 128, 5) = 0
102 readlink("/proc/self/fd/7", 0x7ffd, 4096) = -1 ENOENT (No such file or directory)
102 clone(child_stack=0xf7c0, flags=CLONE_VM|CLONE_THREAD, tls=0xf7c1, child_tidptr=0xf7c2) = 103
103 poll([{fd=9, events=POLLIN}], 1, -1) = 1 ([{fd=9, revents=POLLIN}])
100 --- SIGCHLD {si_signo=SIGCHLD, si_code=CLD_EXITED, si_pid=101} ---
104 execve("/usr/lib/wine/wine-preloader", [...], 0x7eee /* 53 vars */) = -1 ENOENT (No such file or directory)
104 execve("/usr/lib/wine/wine", [...], 0x7eee /* 53 vars */) = 0
104 statx(AT_FDCWD, "/tmp/r/00/client 00000.ret", AT_STATX_SYNC_AS_STAT, STATX_ALL, 0xffe8) = 0
104 write(6, ""..., 64)                = 64
100 clone(child_stack=NULL, flags=CLONE_CHILD_CLEARTID|CLONE_CHILD_SETTID|SIGCHLD, child_tidptr=0xf7ed) = 104
100 clone(child_stack=NULL, flags=CLONE_VM, child_tidptr=0xf7ed) = -1 EAGAIN (Resource temporarily unavailable)
104 +++ exited with 0 +++
100 write(1, ""..., 12)                = 12
100 +++ exited with 0 +++
"""


class TallyTest(unittest.TestCase):
    def tally(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as trace:
            trace.write(text)
        try:
            return wine_batch.strace_counts(trace.name)
        finally:
            os.remove(trace.name)

    def test_the_server_and_what_it_starts_are_left_out(self):
        counts, total, processes, left_out = self.tally(TRACE)
        # The loader (100) and the worker (104) alone; the server's exec (101),
        # its daemon (102) and the daemon's thread (103) are the server's.
        self.assertEqual(counts, {"execve": 3, "rt_sigprocmask": 1, "clone": 3, "read": 1,
                                  "statx": 1, "write": 2})
        self.assertEqual(total, 11)
        self.assertEqual((processes, left_out), (2, 3))

    def test_a_trace_without_a_server_counts_every_process(self):
        without = "".join(line + "\n" for line in TRACE.splitlines()
                          if not line.startswith(("101 ", "102 ", "103 ")))
        counts, total, processes, left_out = self.tally(without)
        self.assertEqual((total, processes, left_out), (11, 2, 0))
        self.assertNotIn("epoll_wait", counts)


class PerReturnTest(unittest.TestCase):
    def test_a_cost_is_told_only_from_a_positive_difference_far_enough_apart(self):
        cases = [
            # fewer total, more total, fewer, more returns: a return's cost
            ((1.5, 2.5, 100, 200), 0.01),
            ((1400.0, 101400.0, 100, 200), 1000.0),
            ((1.5, 1.3, 100, 200), None),   # the more returns took less
            ((1.5, 1.5, 100, 200), None),
            ((0.51, 0.64, 5, 10), None),    # a few returns tell nothing
        ]
        for (fewer_total, more_total, fewer, more), expected in cases:
            with self.subTest(fewer_total=fewer_total, more_total=more_total, fewer=fewer, more=more):
                figure = wine_batch.per_return(fewer_total, more_total, fewer, more)
                if expected is None:
                    self.assertIsNone(figure)
                else:
                    self.assertAlmostEqual(figure, expected)

    def test_the_report_says_when_the_runs_are_too_short(self):
        figures = {"fewer": 5, "more": 10,
                   "jobs1": {"seconds": {5: 1.40, 10: 0.77}, "per_return": None},
                   "jobs4": {"seconds": {5: 1.10, 10: 1.21}, "per_return": None},
                   "calls": {"per_return": None, "totals": {5: 41000, 10: 46000}, "start": None,
                             "processes": 3, "server_processes": 0, "per_kind": {}}}
        text = "\n".join(wine_batch.report_lines(figures))
        self.assertEqual(text.count("the runs are too short to tell"), 3, text)
        self.assertNotRegex(text, r"-\d", text)


if __name__ == "__main__":
    unittest.main()
