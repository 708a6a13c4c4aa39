"""lximport.exe runs a host's library under the system's code page, as the
host does: a library that records GetACP() and decodes a return's
Windows-1252 text through it writes the same record under
`lximport.exe convert --host-lib` as under a plain host that loads
lximport.dll, and an output name outside that code page (Greek and CJK)
still gets the converted output, under its own name, with no other file
left in its folder.

  code_page_check.py NATIVE_CLI EXE LIBRARY_DLL HOST_DLL PLAIN_HOST WORK
"""

import json
import os
import pathlib
import shutil
import subprocess
import sys

from wine_session import start_wine


def main():
    native_cli, exe, library, host, plain_host, work = sys.argv[1:7]
    if not os.path.exists(native_cli):
        print("no native lximport to pack the return with")
        return 77
    work = pathlib.Path(work)
    shutil.rmtree(work, ignore_errors=True)
    greek = work / "Δοκιμή 申告"
    greek.mkdir(parents=True)
    description = {"order": False, "layout": False, "swapped": False,
                   "forms": [{"code": "FINFOWKS", "fields": [
                       {"name": "TFN", "text": "José"}, {"name": "TLN", "text": "Niño"}]}]}
    (work / "jose.json").write_text(json.dumps(description, ensure_ascii=False), encoding="utf-8")
    subprocess.run([native_cli, "pack", str(work / "jose.json"), "-o", str(work / "jose.ret")], check=True)

    env = dict(os.environ)
    start_wine(env, exe)
    plain = subprocess.run(["wine", plain_host, library, str(work / "jose.ret"), str(work / "plain.txt"), host],
                           env=env, capture_output=True, text=True)
    if plain.returncode != 0:
        print("the plain host failed:", plain.stdout, plain.stderr)
        return 1
    failures = []
    expected = (work / "plain.txt").read_text(encoding="utf-8")
    if "ACP=65001" in expected or "text=José\ntext=Niño\n" not in expected:
        failures.append("the plain host's record is not the system code page's: %r" % expected)

    for name in ["tool.txt", "Δοκιμή 申告.txt"]:
        folder = greek if name != "tool.txt" else work
        output = folder / name
        # Names relative to the work folder: lximport.exe takes a leading "/" for an option's.
        tool = subprocess.run(["wine", exe, "convert", "jose.ret", "-o", str(output.relative_to(work)),
                               "--host-lib", host], env=env, capture_output=True, text=True, cwd=work)
        if tool.returncode != 0:
            failures.append("lximport.exe into %s exited %d: %s" % (name, tool.returncode, tool.stderr))
            continue
        recorded = output.read_text(encoding="utf-8")
        if recorded != expected:
            failures.append("into %s the host library recorded %r, the plain host %r" % (name, recorded, expected))
        if name != "tool.txt":
            left = sorted(p.name for p in greek.iterdir())
            if left != [name]:
                failures.append("the output's folder holds %s" % left)
    for failure in failures:
        print("FAILED:", failure)
    print("record:", expected.replace("\n", " | "))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
