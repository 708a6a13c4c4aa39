#!/usr/bin/env python3
"""lximport report RETURN --open as a person runs it on Linux: the page goes
into the reviews folder under the return's folder and file name, or where -o
says, and is handed to the browser (BROWSER's commands, then xdg-open) as one
argument, never through a shell. A browser stand-in records what it is asked
to open.

  report_open_test.py CASE LXIMPORT SAMPLE_JSON SAMPLE_PASSWORD SCRATCH
"""
import html
import json
import os
import pty
import select
import shutil
import stat
import subprocess
import sys
import time

CASE, CLI, SAMPLE_JSON, SAMPLE_PASSWORD, SCRATCH = sys.argv[1:6]
STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "browser_stand_in.py")
GENERATOR = '<meta name="generator" content="lximport report">'


def fail(message):
    print(f"report_open_test {CASE}: {message}", file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


class Home:
    """A home of its own for each case, with a record of what the browser
    stand-in was asked to open."""

    def __init__(self):
        self.root = os.path.join(SCRATCH, CASE)
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.home)
        self.data = os.path.join(self.root, "data")
        self.record = os.path.join(self.root, "opened.jsonl")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_DATA_HOME": self.data,
            "BROWSER": STAND_IN,
            "LX_BROWSER_RECORD": self.record,
            "LANG": "C.UTF-8",
        }

    @property
    def reviews(self):
        return os.path.join(self.data, "lximport", "reviews")

    def pack(self, relative, protected=False):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        args = [CLI, "pack", SAMPLE_JSON, "-o", path]
        if protected:
            args += ["--password-file", SAMPLE_PASSWORD]
        subprocess.run(args, check=True, capture_output=True)
        return path

    def run(self, args, env=None, cwd=None):
        return subprocess.run([CLI, "report"] + args, env=env or self.env, cwd=cwd or self.root,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)

    def opened(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as record:
            return [json.loads(line) for line in record]

    def forget(self):
        if os.path.exists(self.record):
            os.remove(self.record)


def review_of(page, return_path):
    """Whether the file is a review page of that return (as its worklist names it)."""
    with open(page, encoding="utf-8") as handle:
        text = handle.read()
    attribute = html.escape(return_path, quote=True).replace("&#x27;", "&#39;")
    return GENERATOR in text and f'data-path="{attribute}"' in text


def opens_in_reviews_folder():
    home = Home()
    ret = home.pack("clients/Smith/2005.ret")
    run = home.run([ret, "--open"])
    check(run.returncode == 0, f"status {run.returncode}: {run.stderr}")
    page = os.path.join(home.reviews, "Smith - 2005.html")
    check(home.opened() == [[page]], f"the browser was asked to open {home.opened()}, not [{page}]")
    check(review_of(page, ret), f"{page} is no review of {ret}")
    check(page in run.stderr, f"stderr does not name the page: {run.stderr}")
    # The folders it made hold client data: its owner's alone.
    for folder in (home.data, os.path.dirname(home.reviews), home.reviews):
        mode = stat.S_IMODE(os.stat(folder).st_mode)
        check(mode == 0o700, f"{folder} was made with mode {mode:o}")
    # A relative return is named by its absolute path in the page.
    home.forget()
    run = home.run([os.path.join("clients", "Smith", "2005.ret"), "--open"])
    check(run.returncode == 0 and home.opened() == [[page]], f"{run.returncode} {home.opened()}: {run.stderr}")
    check(review_of(page, ret), "the relative return's review does not name it by its absolute path")


def two_clients_never_meet():
    home = Home()
    first = home.pack("office A/Smith/2005.ret")
    second = home.pack("office B/Smith/2005.ret")
    pages = {}
    for ret, name in ((first, "Smith - 2005.html"), (second, "Smith - 2005 (2).html"),
                      (first, "Smith - 2005.html"), (second, "Smith - 2005 (2).html")):
        home.forget()
        run = home.run([ret, "--open"])
        page = os.path.join(home.reviews, name)
        check(run.returncode == 0, f"{ret}: status {run.returncode}: {run.stderr}")
        check(home.opened() == [[page]], f"{ret} opened {home.opened()}, not {page}")
        check(review_of(page, ret), f"{page} is no review of {ret}")
        pages[ret] = page
    check(sorted(os.listdir(home.reviews)) == ["Smith - 2005 (2).html", "Smith - 2005.html"],
          f"a second review of a return made another page: {os.listdir(home.reviews)}")


def foreign_files_kept():
    home = Home()
    ret = home.pack("clients/Smith/2005.ret")
    other = home.pack("elsewhere/Smith/2005.ret")
    os.makedirs(home.reviews)
    mine = os.path.join(home.reviews, "Smith - 2005.html")
    notes = "<!DOCTYPE html>\n<p>My notes on the Smiths</p>\n"
    with open(mine, "w", encoding="utf-8") as handle:
        handle.write(notes)
    # The other return's own review takes the next name; a folder the one after.
    run = home.run([other, "--open"])
    check(home.opened() == [[os.path.join(home.reviews, "Smith - 2005 (2).html")]],
          f"the other return opened {home.opened()}: {run.stderr}")
    os.mkdir(os.path.join(home.reviews, "Smith - 2005 (3).html"))
    os.symlink(mine, os.path.join(home.reviews, "Smith - 2005 (4).html"))
    home.forget()
    run = home.run([ret, "--open"])
    page = os.path.join(home.reviews, "Smith - 2005 (5).html")
    check(run.returncode == 0 and home.opened() == [[page]],
          f"status {run.returncode}, opened {home.opened()}, not {page}: {run.stderr}")
    check(review_of(page, ret), f"{page} is no review of {ret}")
    with open(mine, encoding="utf-8") as handle:
        check(handle.read() == notes, "a page the tool did not write was replaced")
    check(review_of(os.path.join(home.reviews, "Smith - 2005 (2).html"), other),
          "another return's review was replaced")


def browser_commands():
    home = Home()
    # A folder name a shell would act on: the page's path reaches the
    # browser as it is, as one argument.
    folder = "Smith; touch PWNED $(touch PWNED2) `touch PWNED3` 'q\" & x"
    ret = home.pack(os.path.join("clients", folder, "2005.ret"))
    page = os.path.join(home.reviews, f"{folder} - 2005.html")
    cases = [
        (f"{STAND_IN}", [page]),
        (f"{STAND_IN} %s --new-window", [page, "--new-window"]),
        (f"{STAND_IN} --private", ["--private", page]),
        (f"no-such-browser-here:{STAND_IN}  --x", ["--x", page]),
        (f"::{STAND_IN}:", [page]),
    ]
    for browser, expected in cases:
        home.forget()
        run = home.run([ret, "--open"], env=dict(home.env, BROWSER=browser))
        check(run.returncode == 0, f"BROWSER={browser!r}: status {run.returncode}: {run.stderr}")
        check(home.opened() == [expected], f"BROWSER={browser!r} opened {home.opened()}, not {expected}")
    for trace in ("PWNED", "PWNED2", "PWNED3"):
        check(not os.path.exists(os.path.join(home.root, trace)), f"a shell ran part of the path ({trace})")
    check(review_of(page, ret), f"{page} is no review of {ret}")


def xdg_open_and_home():
    home = Home()
    ret = home.pack("clients/Jones/2005.ret")
    tools = os.path.join(home.root, "tools")
    os.makedirs(tools)
    os.symlink(STAND_IN, os.path.join(tools, "xdg-open"))
    path = tools + os.pathsep + home.env["PATH"]
    fallback = os.path.join(home.home, ".local", "share", "lximport", "reviews", "Jones - 2005.html")
    cases = [
        # No BROWSER: xdg-open; the data folder given.
        ({"BROWSER": None}, os.path.join(home.reviews, "Jones - 2005.html")),
        # BROWSER's commands all missing: xdg-open after them.
        ({"BROWSER": "no-such-browser:neither-this"}, os.path.join(home.reviews, "Jones - 2005.html")),
        # No XDG_DATA_HOME, or one that is not absolute: the home's.
        ({"BROWSER": None, "XDG_DATA_HOME": None}, fallback),
        ({"BROWSER": None, "XDG_DATA_HOME": "relative/data"}, fallback),
    ]
    for change, page in cases:
        env = dict(home.env, PATH=path)
        for key, value in change.items():
            if value is None:
                env.pop(key)
            else:
                env[key] = value
        home.forget()
        run = home.run([ret, "--open"], env=env)
        check(run.returncode == 0, f"{change}: status {run.returncode}: {run.stderr}")
        check(home.opened() == [[page]], f"{change}: opened {home.opened()}, not {page}")
    check(not os.path.exists(os.path.join(home.root, "relative")), "a relative XDG_DATA_HOME was used")


def named_page():
    home = Home()
    ret = home.pack("clients/Smith/2005.ret")
    cases = [
        (["-o", os.path.join(home.root, "mine.html")], os.path.join(home.root, "mine.html")),
        (["-o", "relative.html"], os.path.join(home.root, "relative.html")),
    ]
    for extra, page in cases:
        home.forget()
        run = home.run([ret, "--open"] + extra)
        check(run.returncode == 0, f"{extra}: status {run.returncode}: {run.stderr}")
        check(home.opened() == [[page]], f"{extra}: opened {home.opened()}, not {page}")
        check(review_of(page, ret), f"{page} is no review of {ret}")
    check(not os.path.exists(home.data), "a named page still made the reviews folder")


def refusals():
    home = Home()
    ret = home.pack("clients/Smith/2005.ret")
    no_browser = dict(home.env, BROWSER="no-such-browser", PATH="/nonexistent")
    cases = [
        # args, environment, status, words on stderr, a page written
        ([ret, "--open", "-o", "-"], None, 2, "--open opens a page file", False),
        ([ret, "--open", "-o", os.path.join(home.root, "r.json")], None, 2, "must be an .html file", False),
        ([ret], None, 2, "-o REPORT is required", False),
        ([ret, "--open"], dict(home.env, LX_BROWSER_STATUS="3"), 1, "ended with status 3", True),
        ([ret, "--open"], no_browser, 1, "no browser could be started", True),
    ]
    for args, env, status, words, written in cases:
        shutil.rmtree(home.data, ignore_errors=True)
        run = home.run(args, env=env)
        check(run.returncode == status, f"{args}: status {run.returncode}, not {status}: {run.stderr}")
        check(words in run.stderr, f"{args}: stderr lacks {words!r}: {run.stderr}")
        page = os.path.join(home.reviews, "Smith - 2005.html")
        check(os.path.exists(page) == written, f"{args}: the page {'is missing' if written else 'was written'}")
        if written:
            check(page in run.stderr, f"{args}: the message does not say where the page is: {run.stderr}")


def on_terminal(args, env, typed):
    """Runs the report on a new pseudo-terminal, types the line at each
    password prompt, and returns the exit status and the screen."""
    child, terminal = pty.fork()
    if child == 0:
        os.execve(CLI, [CLI, "report"] + args, env)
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
            break
        if not chunk:
            break
        screen += chunk
        if screen.count(b"Password for ") > answered:
            answered += 1
            os.write(terminal, typed + b"\n")
    _, status = os.waitpid(child, 0)
    os.close(terminal)
    return os.waitstatus_to_exitcode(status), screen.decode("utf-8", "replace")


def protected_prompts_once():
    home = Home()
    ret = home.pack("clients/Lee/2005.ret", protected=True)
    with open(SAMPLE_PASSWORD, "rb") as handle:
        password = handle.read().rstrip(b"\r\n")
    page = os.path.join(home.reviews, "Lee - 2005.html")
    status, screen = on_terminal([ret, "--open"], home.env, password)
    check(status == 0, f"status {status}: {screen}")
    check(screen.count("Password for ") == 1, f"asked {screen.count('Password for ')} times: {screen}")
    check(password.decode() not in screen, "the password showed on the screen")
    check(home.opened() == [[page]], f"opened {home.opened()}, not {page}")
    with open(page, encoding="utf-8") as handle:
        check("wrong password" not in handle.read().lower(), "the page reviews a refused password")
    # From a file: no prompt.
    home.forget()
    run = home.run([ret, "--open", "--password-file", SAMPLE_PASSWORD])
    check(run.returncode == 0 and home.opened() == [[page]], f"{run.returncode} {home.opened()}: {run.stderr}")


CASES = {case.__name__: case for case in (
    opens_in_reviews_folder, two_clients_never_meet, foreign_files_kept, browser_commands,
    xdg_open_and_home, named_page, refusals, protected_prompts_once)}

if __name__ == "__main__":
    if CASE not in CASES:
        fail(f"no case {CASE}; the cases are {', '.join(CASES)}")
    CASES[CASE]()
    print(f"report_open_test {CASE}: passed")
