#!/usr/bin/env python3
"""lximport.exe report RETURN --open under Wine, in a Wine prefix and a home
of its own, with a stand-in for the browser registered as the program that
opens .html pages: the page goes to Documents\\lximport reviews under the
return's folder and file name (two clients' 2005.ret never share a page, a
file the tool did not write is kept, names outside the code page work), or
where -o says, and the shell hands the stand-in the page's path; a
protected return typed at the console is asked for once.

  report_open_exe_test.py LXIMPORT_EXE NATIVE_LXIMPORT STAND_IN_EXE SAMPLE_JSON SAMPLE_PASSWORD SCRATCH
"""
import html
import json
import os
import pty
import select
import shutil
import subprocess
import sys
import termios
import time

EXE, NATIVE, STAND_IN, SAMPLE_JSON, SAMPLE_PASSWORD, SCRATCH = sys.argv[1:7]
GENERATOR = '<meta name="generator" content="lximport report">'
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def wine_env():
    home = os.path.join(SCRATCH, "home")
    return dict(os.environ, HOME=home, WINEPREFIX=os.path.join(SCRATCH, "prefix"), WINEDEBUG="-all",
                WINEARCH="win32", WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8", TERM="xterm")


ENV = wine_env()


def wine(*args, **kwargs):
    return subprocess.run(["wine"] + list(args), env=ENV, capture_output=True, **kwargs)


def windows_path(path):
    return subprocess.run(["winepath", "-w", path], env=ENV, capture_output=True, text=True,
                          check=True).stdout.strip()


def unix_path(path):
    return subprocess.run(["winepath", "-u", path], env=ENV, capture_output=True, text=True,
                          check=True).stdout.strip()


RECORD = os.path.join(SCRATCH, "browser", "opened.jsonl")


def opened(expected_count=1):
    """What the stand-in was asked to open: the shell starts it and does not
    wait for it, so its record may come a moment after the exe has ended."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if os.path.exists(RECORD):
            with open(RECORD, encoding="utf-8") as record:
                lines = [json.loads(line) for line in record if line.endswith("\n")]
            if len(lines) >= expected_count:
                return lines
        time.sleep(0.2)
    return []


def forget():
    if os.path.exists(RECORD):
        os.remove(RECORD)


def review_of(unix_page, return_path):
    if not os.path.exists(unix_page):
        return False
    with open(unix_page, encoding="utf-8") as handle:
        text = handle.read()
    attribute = html.escape(return_path, quote=True).replace("&#x27;", "&#39;")
    return GENERATOR in text and f'data-path="{attribute}"' in text


def pack(relative, protected=False):
    path = os.path.join(SCRATCH, "clients", relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    args = [NATIVE, "pack", SAMPLE_JSON, "-o", path]
    if protected:
        args += ["--password-file", SAMPLE_PASSWORD]
    subprocess.run(args, check=True, capture_output=True)
    return path, windows_path(path)


def report(*args):
    return wine(EXE, "report", *args, stdin=subprocess.DEVNULL, cwd=SCRATCH)


def on_terminal(args, typed):
    """The exe on a pseudo-terminal, the line typed at each prompt once Wine
    has the terminal raw (it echoes for itself): its status and the screen."""
    child, terminal = pty.fork()
    if child == 0:
        os.chdir(SCRATCH)
        os.execvpe("wine", ["wine", EXE] + args, ENV)
    screen = b""
    answered = 0
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline:
        ready, _, _ = select.select([terminal], [], [], 1)
        if not ready:
            continue
        try:
            chunk = os.read(terminal, 4096)
        except OSError:
            break
        if not chunk:
            break
        screen += chunk
        if screen.count(b"Password for ") > answered:
            answered += 1
            while termios.tcgetattr(terminal)[3] & termios.ECHO and time.monotonic() < deadline:
                time.sleep(0.05)
            os.write(terminal, typed + b"\r")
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
    os.makedirs(os.path.join(SCRATCH, "home"))
    os.makedirs(os.path.join(SCRATCH, "browser"))
    shutil.copy(STAND_IN, os.path.join(SCRATCH, "browser", "browser.exe"))
    subprocess.run(["wineboot", "-i"], env=ENV, capture_output=True)
    stand_in = windows_path(os.path.join(SCRATCH, "browser", "browser.exe"))
    for key, value in ((r"HKLM\Software\Classes\.html", "lxtest.page"),
                       (r"HKLM\Software\Classes\lxtest.page\shell\open\command", f'"{stand_in}" "%1"')):
        wine("reg", "add", key, "/ve", "/d", value, "/f", check=True)
    profile = wine("cmd", "/c", "echo %USERPROFILE%", text=True).stdout.strip()
    reviews = profile + "\\Documents\\lximport reviews"

    first_unix, first = pack("office A/Smith/2005.ret")
    second_unix, second = pack("office B/Smith/2005.ret")
    greek_unix, greek = pack("Παπαδόπουλος/2005.ret")
    for ret, name in ((first, "Smith - 2005.html"), (second, "Smith - 2005 (2).html"),
                      (first, "Smith - 2005.html"), (greek, "Παπαδόπουλος - 2005.html")):
        forget()
        run = report(ret, "--open")
        page = reviews + "\\" + name
        if check(run.returncode == 0, f"{ret}: status {run.returncode}: {run.stderr.decode(errors='replace')}"):
            check(opened() == [[page]], f"{ret}: the browser was asked to open {opened()}, not {page}")
            check(review_of(unix_path(page), ret), f"{page} is no review of {ret}")
    folder = unix_path(reviews)
    check(sorted(os.listdir(folder)) == sorted(["Smith - 2005.html", "Smith - 2005 (2).html",
                                                 "Παπαδόπουλος - 2005.html"]),
          f"the reviews folder holds {sorted(os.listdir(folder))}")

    # A file of the user's under the name is kept; the page takes the next.
    notes_unix, _ = pack("Jones/2005.ret")
    notes = os.path.join(folder, "Jones - 2005.html")
    with open(notes, "w", encoding="utf-8") as handle:
        handle.write("<p>My notes on the Joneses</p>\n")
    forget()
    run = report(windows_path(notes_unix), "--open")
    check(run.returncode == 0 and opened() == [[reviews + "\\Jones - 2005 (2).html"]],
          f"beside a file of the user's: status {run.returncode}, opened {opened()}")
    with open(notes, encoding="utf-8") as handle:
        check(handle.read() == "<p>My notes on the Joneses</p>\n", "a file the tool did not write was replaced")

    # A page named with -o, relative: opened by its absolute path.
    forget()
    run = report(first, "--open", "-o", "named.html")
    page = windows_path(os.path.join(SCRATCH, "named.html"))
    check(run.returncode == 0 and opened() == [[page]], f"-o named.html: status {run.returncode}, opened {opened()}")

    # A protected return typed at the console: asked once, then opened.
    _, protected = pack("Lee/2005.ret", protected=True)
    with open(SAMPLE_PASSWORD, "rb") as handle:
        password = handle.read().rstrip(b"\r\n")
    forget()
    status, screen = on_terminal(["report", protected, "--open"], password)
    check(status == 0, f"the typed password: status {status}\n{screen}")
    check(screen.count("Password for ") == 1, f"asked {screen.count('Password for ')} times:\n{screen}")
    check(password.decode() not in screen, "the password showed on the console")
    page = reviews + "\\Lee - 2005.html"
    check(opened() == [[page]], f"the protected return opened {opened()}, not {page}")
    with open(unix_path(page), encoding="utf-8") as handle:
        check("wrong password" not in handle.read().lower(), "the page reviews a refused password")

    subprocess.run(["wineserver", "-k"], env=ENV, capture_output=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
