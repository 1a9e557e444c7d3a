#!/usr/bin/env python3
"""Runs a command three times (output discarded) and prints the median wall time in seconds, the
largest peak resident set of the runs in MB and the median processor time (user and system, all
threads) in seconds: "<seconds> <MB> <cpu seconds>". Exits 1 when a run fails.

usage: measure.py <folder> <command> [arguments...]"""
import os
import statistics
import subprocess
import sys
import time


def run_once(folder, command):
    start = time.monotonic()
    child = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.monotonic() - start
    return elapsed, usage.ru_maxrss / 1024.0, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def main():
    folder, command = sys.argv[1], sys.argv[2:]
    times, peaks, cpus = [], [], []
    for _ in range(3):
        elapsed, peak, cpu, code = run_once(folder, command)
        if code != 0:
            print("failed with exit code %d: %s" % (code, " ".join(command)), file=sys.stderr)
            return 1
        times.append(elapsed)
        peaks.append(peak)
        cpus.append(cpu)
    print("%.3f %.0f %.3f" % (statistics.median(times), max(peaks), statistics.median(cpus)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
