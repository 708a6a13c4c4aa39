#!/usr/bin/env python3
"""A password typed on the console of lximport.exe, under Wine on a
pseudo-terminal: Wine gives the program a console on it, the tool asks there
and reads the line without echo (ReadConsoleW with the echo mode off). The conversion must succeed, its output be
the Linux tool's, and the password never show on the screen; a wrong one
typed gives the wrong-password status, as on Linux.

  cli_exe_console.py NATIVE_LXIMPORT LXIMPORT_EXE EXAMPLES_DIR SCRATCH
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import termios
import time

from wine_session import start_wine

NATIVE, EXE, EXAMPLES, SCRATCH = sys.argv[1:5]
ENV = dict(os.environ, LANG="C.UTF-8", WINEDEBUG="-all", TERM="xterm")


def type_when_raw(terminal, typed):
    """Types the line once Wine has taken the terminal out of its line mode.

    Wine's console reads the terminal raw and echoes for itself; what is typed
    before it has switched the terminal over, the terminal's own line
    discipline echoes and holds until a line end, which is not what a person
    at the console sees. Enter on a raw terminal is a carriage return."""
    deadline = time.monotonic() + 20
    while termios.tcgetattr(terminal)[3] & termios.ECHO and time.monotonic() < deadline:
        time.sleep(0.05)
    os.write(terminal, typed + b"\r")


def on_terminal(args, typed):
    """Runs the exe on a new pseudo-terminal, types the line once the prompt
    shows, and returns the exit status and the whole screen."""
    child, terminal = pty.fork()
    if child == 0:
        os.chdir(SCRATCH)
        os.execvpe("wine", ["wine", EXE] + args, ENV)
    screen = b""
    typed_yet = False
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        ready, _, _ = select.select([terminal], [], [], 1)
        if not ready:
            continue
        try:
            chunk = os.read(terminal, 4096)
        except OSError:
            break  # the program ended and the terminal closed
        if not chunk:
            break
        screen += chunk
        if not typed_yet and b"Password for " in screen:
            typed_yet = True
            type_when_raw(terminal, typed)
    else:
        os.kill(child, 9)
    _, status = os.waitpid(child, 0)
    os.close(terminal)
    return (os.WEXITSTATUS(status) if os.WIFEXITED(status) else -1), screen.decode("utf-8", "replace")


def main():
    if not os.path.exists(NATIVE):
        print("no native lximport at " + NATIVE + "; build the native tree first")
        return 77
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    password = open(os.path.join(EXAMPLES, "sample-password.txt"), "rb").read().rstrip(b"\r\n")
    run = lambda *args: subprocess.run([NATIVE] + list(args), cwd=SCRATCH, check=True, stdout=subprocess.DEVNULL)
    run("pack", os.path.join(EXAMPLES, "sample-return.json"), "-o", "protected.ret", "--password-file",
        os.path.join(EXAMPLES, "sample-password.txt"))
    run("convert", "protected.ret", "-o", "linux.json", "-q", "--password-file",
        os.path.join(EXAMPLES, "sample-password.txt"))
    start_wine(ENV, EXE)

    failures = []
    status, screen = on_terminal(["convert", "protected.ret", "-o", "typed.json"], password)
    if status != 0:
        failures.append("the typed password: exit status %d\n%s" % (status, screen))
    if "Password for " not in screen:
        failures.append("no prompt on the console:\n" + screen)
    if password.decode() in screen:
        failures.append("the password was echoed:\n" + screen)
    if not os.path.exists(os.path.join(SCRATCH, "typed.json")) or \
            open(os.path.join(SCRATCH, "typed.json"), "rb").read() != \
            open(os.path.join(SCRATCH, "linux.json"), "rb").read():
        failures.append("the output differs from the Linux tool's")

    status, screen = on_terminal(["convert", "protected.ret", "-o", "wrong.json"], b"not-the-password")
    if status != 15:
        failures.append("a wrong typed password: exit status %d, expected 15\n%s" % (status, screen))
    if "not-the-password" in screen:
        failures.append("the wrong password was echoed:\n" + screen)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
