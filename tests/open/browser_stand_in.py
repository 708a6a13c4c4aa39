#!/usr/bin/env python3
"""Stands in for a browser: appends the arguments it was given, as one JSON
list a line, to the file LX_BROWSER_RECORD names, and exits with
LX_BROWSER_STATUS (0 when unset)."""
import json
import os
import sys

with open(os.environ["LX_BROWSER_RECORD"], "a", encoding="utf-8") as record:
    record.write(json.dumps(sys.argv[1:]) + "\n")
sys.exit(int(os.environ.get("LX_BROWSER_STATUS", "0")))
