"""What the Windows tests' scripts share: a Wine session to run lximport.exe in."""

import subprocess


def start_wine(env, exe):
    """Starts the prefix's wineserver, to stay a while, and Wine's own services,
    detached from every pipe: a test's first wine process starts the
    services, they keep its standard streams open, and reading those to their
    end would wait until the server shuts down. A running server also makes
    each start of the exe cheap."""
    quiet = dict(env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-p10"], **quiet)
    subprocess.run(["wine", exe, "--version"], **quiet)
