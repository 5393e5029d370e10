# SPDX-License-Identifier: Apache-2.0
"""Runs a command once and prints its wall seconds and CPU seconds (user and
system, its threads included), from the kernel's accounting at a finer grain
than /usr/bin/time's hundredths:
   run_timed.py COMMAND [ARG]...   ->   "WALL CPU"
The command's output is discarded. It is started with posix_spawn, so no copy
of this interpreter's memory is charged to it; its peak memory is not told
here (the kernel would count this interpreter's), use /usr/bin/time for that."""
import os
import shutil
import sys
import time

devnull = os.open(os.devnull, os.O_RDWR)
program = shutil.which(sys.argv[1]) or sys.argv[1]
start = time.perf_counter()
pid = os.posix_spawn(program, sys.argv[1:], os.environ,
                     file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                   (os.POSIX_SPAWN_DUP2, devnull, 2)])
_, _, usage = os.wait4(pid, 0)
wall = time.perf_counter() - start
print(f"{wall:.4f} {usage.ru_utime + usage.ru_stime:.4f}")
