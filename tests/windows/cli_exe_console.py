#!/usr/bin/env python3
"""A password typed on the console of lximport.exe, under Wine on a
pseudo-terminal: Wine gives the program a console on it, the tool asks there
and reads the line without echo (ReadConsoleW with the echo mode off). The conversion must succeed, its output be
the Linux tool's, and the password never show on the screen; a wrong one
typed is asked again, and three wrong ones give the wrong-password status, as
on Linux. A return protected with "café-2005" (the host's Windows-1252 bytes)
opens with that text typed on the console and, in every command, from a
file in UTF-8, UTF-8 with its byte order mark or UTF-16, and from the
standard input.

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
    """Runs the exe on a new pseudo-terminal, types the next line of typed
    each time a prompt shows, and returns the exit status and the whole
    screen."""
    child, terminal = pty.fork()
    if child == 0:
        os.chdir(SCRATCH)
        os.execvpe("wine", ["wine", EXE] + args, ENV)
    screen = b""
    answered = 0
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
        while answered < min(screen.count(b"Password for "), len(typed)):
            type_when_raw(terminal, typed[answered])
            answered += 1
    else:
        os.kill(child, 9)
    _, status = os.waitpid(child, 0)
    os.close(terminal)
    return (os.WEXITSTATUS(status) if os.WIFEXITED(status) else -1), screen.decode("utf-8", "replace")


def exe(args, stdin=b""):
    """Runs the exe with its standard streams redirected, as a script does."""
    done = subprocess.run(["wine", EXE] + args, cwd=SCRATCH, env=ENV, input=stdin, capture_output=True)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def cafe():
    """A return protected with "café-2005" opens with that text from each
    source in each command; a wrong try on the console first is asked again."""
    text = "caf\u00e9-2005"
    files = {
        "host-bytes.pw": text.encode("cp1252"),
        "utf8.pw": text.encode() + b"\r\n",
        "bom.pw": b"\xef\xbb\xbf" + text.encode(),
        "unicode.pw": (("\ufeff" + text + "\r\n").encode("utf-16-le")),
    }
    for name, data in files.items():
        with open(os.path.join(SCRATCH, name), "wb") as f:
            f.write(data)
    shutil.copy(os.path.join(EXAMPLES, "sample-return.json"), os.path.join(SCRATCH, "sample.json"))
    subprocess.run([NATIVE, "pack", "sample.json", "-o", "cafe.ret",
                    "--password-file", "host-bytes.pw"], cwd=SCRATCH, check=True)
    failures = []
    rows = [
        (["convert", "cafe.ret", "-o", "c1.json", "--password-file", "unicode.pw"], b""),
        (["convert", "cafe.ret", "-o", "c2.json", "--password-stdin"], text.encode() + b"\r\n"),
        (["report", "cafe.ret", "-o", "r1.html", "--password-file", "bom.pw"], b""),
        (["report", "cafe.ret", "-o", "r2.json", "--password-stdin"], files["unicode.pw"]),
        (["inspect", "cafe.ret", "--password-file", "utf8.pw"], b""),
        (["inspect", "cafe.ret", "--password-stdin"], files["bom.pw"]),
        (["unpack", "cafe.ret", "--password-file", "unicode.pw", "-o", "u1.json"], b""),
        (["pack", "sample.json", "-o", "packed.ret", "--password-file", "unicode.pw"], b""),
        (["inspect", "packed.ret", "--password-file", "host-bytes.pw"], b""),
    ]
    for args, stdin in rows:
        status, err = exe(args, stdin)
        if status != 0:
            failures.append("%s: exit status %d\n%s" % (" ".join(args), status, err))
    status, err = exe(["convert", "cafe.ret", "-o", "greek.json", "--password-stdin"], "\u03a9mega".encode())
    if status != 5 or "\"\u03a9\" (U+03A9)" not in err or "mega" in err:
        failures.append("a password outside Windows-1252: exit status %d\n%s" % (status, err))
    for command in (["convert", "cafe.ret", "-o", "typed-cafe.json"], ["inspect", "cafe.ret"]):
        status, screen = on_terminal(command, [b"cafe-2005", text.encode()])
        if status != 0 or screen.count("Password for ") != 2 or "The password is wrong; try 2 of 3." not in screen:
            failures.append("café-2005 typed on the console after a wrong try: %s, exit status %d\n%s"
                            % (command[0], status, screen))
        if "cafe-2005" in screen or text in screen:
            failures.append("a password typed was echoed:\n" + screen)
    return failures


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
    status, screen = on_terminal(["convert", "protected.ret", "-o", "typed.json"], [password])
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

    status, screen = on_terminal(["convert", "protected.ret", "-o", "wrong.json"],
                                 [b"not-the-password"] * 3 + [password])
    if status != 15:
        failures.append("three wrong typed passwords: exit status %d, expected 15\n%s" % (status, screen))
    if screen.count("Password for ") != 3 or "The password is wrong; try 3 of 3." not in screen:
        failures.append("three wrong typed passwords: not asked three times, saying so\n" + screen)
    if "not-the-password" in screen:
        failures.append("the wrong password was echoed:\n" + screen)

    failures += cafe()

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
