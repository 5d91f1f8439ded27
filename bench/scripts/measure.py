#!/usr/bin/env python3
# measure.py STDOUT STDERR -- COMMAND...
# Runs COMMAND once (no shell) with its output in the two files and prints one line:
# "<wall seconds> <processor seconds, user + system> <peak resident KiB> <exit status>".
# GNU time measures the command: its figures leave out this interpreter's start of the child (tens
# of milliseconds on a loaded machine), and the kernel's peak memory for a child of this
# interpreter would count the interpreter's own megabytes, held before the exec. Times come to
# the hundredth of a second.
import os
import subprocess
import sys
import tempfile

if len(sys.argv) < 5 or sys.argv[3] != "--":
    sys.exit("usage: measure.py STDOUT STDERR -- COMMAND...")
with tempfile.NamedTemporaryFile("r") as figures, open(sys.argv[1], "wb") as out, open(sys.argv[2], "wb") as err:
    command = ["/usr/bin/time", "-o", figures.name, "-f", "%e %U %S %M", "--"] + sys.argv[4:]
    status = subprocess.run(command, stdout=out, stderr=err, check=False).returncode
    # time writes a line of its own first when the command fails; the figures are the last line.
    wall, user, system, peak = figures.read().strip().splitlines()[-1].split()
print(f"{float(wall):.2f} {float(user) + float(system):.2f} {peak} {status}")
