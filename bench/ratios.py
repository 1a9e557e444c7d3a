#!/usr/bin/env python3
"""Ratios of our time to a peer's (below 1 means we are faster), and the summary of a run.

  ratios.py < benchmark.json
      Google Benchmark JSON: for every case measured as "<case>/ours" and "<case>/<peer>", the two
      times (the median and the range of the repetitions when there are several) and the ratio.
  ratios.py interleave [--rounds N] [--warmup N] [--cpus LIST] WORK :: LABEL FOLDER [--fresh PATH]
            [--stdin FILE] COMMAND... [:: LABEL FOLDER ... COMMAND...]...
      Runs the commands in turn, round after round (the order rotates each round), each in its
      folder with its output discarded; prints each one's median wall time with the range, its
      peak memory and median processor time, and for every command after the first the median
      of the rounds' ratios first / it with their range. --fresh removes PATH before each run,
      --stdin feeds FILE; --cpus pins every run to those processors (e.g. 0-1). A command whose
      program is not installed is skipped and said so. Every program is given by absolute path.
      VLX_BENCH_TSV, when set, gets a line per command: work, label, median, min, max, MB, cpu.
  ratios.py record WORK PEER RATIO
      Adds a row to the summary (RATIO may be a word: "skipped").
  ratios.py summary FILE
      Prints the summary table of FILE: work, peer, ratio, goal, met.

Every ratio printed is also added to the summary file VLX_BENCH_SUMMARY when it is set; its goal
comes from GOALS."""
import fnmatch
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

# "work/peer" patterns and their goals; "keep X": the ratio measured when the goal was set.
GOALS = [
    ("create and save 10,000 topics through a script/sqlite3", "<= 5"),
    ("site 1,000 topics, 8 cores/hugo", "<= 1.0"),
    ("site 10,000 topics, 8 cores/hugo", "<= 0.3"),
    ("site 10,000 topics, 2 cores/hugo", "<= 0.5"),
    ("start-up/python3", "<= 1.0"),
    ("import epub/pandoc", "<= 0.5"),
    ("import docx/pandoc", "<= 5"),
    ("analyzer/hunspell", "<= 3"),
    ("analyzer export 100,000 rows/python3-xlsxwriter", "<= 0.5"),
    ("analyzer * 100,000 / 10,000 rows/ours at 10,000", "<= 11"),
    ("open 10,000-topic project, empty script/sqlite3", "<= 1.5"),
    ("mass import of 1,000 pictures and documents and save/sqlite3", "<= 3"),
    ("Table */10x smaller", "<= 1.1"),
    ("report pdf/weasyprint", "keep 0.075"),
    ("report word/LibreOffice", "keep 0.05"),
    ("report word/pandoc", "keep 0.23"),
    ("editor key frame median/QTextEdit", "<= 1.0"),
    ("editor page-down frame median/QTextEdit", "<= 1.0"),
    ("editor full layout/QTextEdit", "<= 2"),
    ("open into the trees, * topics/qstandarditemmodel", "<= 1.0"),
    ("paste a 1,000-topic subtree, * topics/qstandarditemmodel", "<= 1.0"),
    ("find all over stored contents, 10,000 / 1,000 topics/ours at 1,000", "<= 11"),
    ("* 10,000 / 1,000 topics/ours at 1,000", "<= 11"),
    ("generation window html, epub and pdf, 1,000 topics/vlx6 --silent build", "<= 1.1"),
    ("generation log flushed line by line, 10,000 / 1,000 lines/ours at 1,000", "<= 11"),
]


def goal_of(work, peer):
    for pattern, goal in GOALS:
        if fnmatch.fnmatchcase(work + "/" + peer, pattern):
            return goal
    return ""


def record(work, peer, ratio):
    path = os.environ.get("VLX_BENCH_SUMMARY")
    if path:
        with open(path, "a", encoding="utf-8") as f:
            f.write("%s\t%s\t%s\t%s\n" % (work, peer, ratio, goal_of(work, peer)))


def ratio_text(value):
    return "%.3f" % value if value < 0.1 else "%.2f" % value


def span(values, fmt):
    if len(values) < 2:
        return ""
    return " (%s-%s)" % (fmt % min(values), fmt % max(values))


def benchmark_json():
    data = json.load(sys.stdin)
    times, medians = {}, {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):  # a peer that is not installed: skipped, not timed
            continue
        name = b.get("run_name", b["name"])
        case, _, who = name.rpartition("/")
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians.setdefault(case, {})[who] = b["real_time"]
            continue
        times.setdefault(case, {}).setdefault(who, ([], b["time_unit"]))[0].append(b["real_time"])
    for case, entries in times.items():
        if "ours" not in entries:
            continue
        def median(who):
            return medians.get(case, {}).get(who, statistics.median(entries[who][0]))
        ours, unit = median("ours"), entries["ours"][1]
        for who, (values, peer_unit) in entries.items():
            if who == "ours":
                continue
            t = median(who)
            print(f"{case}: ours {ours:.1f} {unit}{span(entries['ours'][0], '%.1f')}, "
                  f"{who} {t:.1f} {peer_unit}{span(values, '%.1f')}, ratio {ratio_text(ours / t)}")
            record(case, who, ratio_text(ours / t))
    return 0


class Command:
    def __init__(self, label, folder, argv, fresh=None, stdin=None):
        self.label, self.folder, self.argv, self.fresh, self.stdin = label, folder, argv, fresh, stdin
        self.walls, self.cpus, self.peak = [], [], 0.0

    def run(self, cpus):
        if self.fresh and os.path.lexists(self.fresh):
            os.remove(self.fresh)
        stdin = open(self.stdin, "rb") if self.stdin else subprocess.DEVNULL
        with tempfile.TemporaryFile() as err:
            preexec = (lambda: os.sched_setaffinity(0, cpus)) if cpus else None
            start = time.monotonic()
            child = subprocess.Popen(self.argv, cwd=self.folder, stdin=stdin, stdout=subprocess.DEVNULL,
                                     stderr=err, preexec_fn=preexec)
            _, status, usage = os.wait4(child.pid, 0)
            wall = time.monotonic() - start
            if stdin is not subprocess.DEVNULL:
                stdin.close()
            code = os.waitstatus_to_exitcode(status)
            if code != 0:
                err.seek(0)
                sys.stderr.write(err.read()[-2000:].decode("utf-8", "replace"))
                raise SystemExit("%s: exit code %d: %s" % (self.label, code, " ".join(self.argv)))
        return wall, usage.ru_maxrss / 1024.0, usage.ru_utime + usage.ru_stime


def parse_cpus(text):
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def interleave(args):
    rounds, warmup, cpus = 5, 0, None
    while args and args[0].startswith("--"):
        option, value = args[0], args[1]
        args = args[2:]
        if option == "--rounds":
            rounds = int(value)
        elif option == "--warmup":
            warmup = int(value)
        elif option == "--cpus":
            cpus = parse_cpus(value)
        else:
            raise SystemExit("unknown option " + option)
    work, args = args[0], args[1:]
    commands = []
    while args:
        if args[0] != "::":
            raise SystemExit("expected :: before a command")
        end = args.index("::", 1) if "::" in args[1:] else len(args)
        label, folder, rest = args[1], args[2], args[3:end]
        args = args[end:]
        options = {}
        while rest and rest[0] in ("--fresh", "--stdin"):
            options[rest[0][2:]] = rest[1]
            rest = rest[2:]
        if not os.path.isabs(rest[0]):
            raise SystemExit("%s: give the program by absolute path, not %s" % (label, rest[0]))
        commands.append(Command(label, folder, rest, **options))
    ours, peers = commands[0], []
    for peer in commands[1:]:
        if os.access(peer.argv[0], os.X_OK):
            peers.append(peer)
        else:
            print("%s: %s (%s) is not installed (bench/packages.txt): skipped" % (work, peer.label, peer.argv[0]))
            record(work, peer.label, "skipped")
    if not os.access(ours.argv[0], os.X_OK):
        raise SystemExit("%s: %s is not built" % (work, ours.argv[0]))
    active = [ours] + peers
    for _ in range(warmup):
        for c in active:
            c.run(cpus)
    for r in range(rounds):
        k = r % len(active)
        for c in active[k:] + active[:k]:
            wall, peak, cpu = c.run(cpus)
            c.walls.append(wall)
            c.cpus.append(cpu)
            c.peak = max(c.peak, peak)
    where = ", on processors %s" % ",".join(map(str, sorted(cpus))) if cpus else ""
    tsv = os.environ.get("VLX_BENCH_TSV")
    for c in active:
        print("%s: %s %.3f s%s, %.0f MB, %.3f s processor (median of %d rounds%s)"
              % (work, c.label, statistics.median(c.walls), span(c.walls, "%.3f"), c.peak,
                 statistics.median(c.cpus), rounds, where))
        if tsv:
            with open(tsv, "a", encoding="utf-8") as f:
                f.write("%s\t%s\t%.4f\t%.4f\t%.4f\t%.0f\t%.4f\n" % (work, c.label, statistics.median(c.walls),
                        min(c.walls), max(c.walls), c.peak, statistics.median(c.cpus)))
    for peer in peers:
        ratios = [o / p for o, p in zip(ours.walls, peer.walls)]
        cpu = statistics.median(ours.cpus) / max(statistics.median(peer.cpus), 1e-9)
        ratio = statistics.median(ratios)
        print("%s: %s / %s %s (%s-%s) wall, %s processor" % (work, ours.label, peer.label, ratio_text(ratio),
              ratio_text(min(ratios)), ratio_text(max(ratios)), ratio_text(cpu)))
        record(work, peer.label, ratio_text(ratio))
    return 0


def met(ratio, goal):
    try:
        value = float(ratio)
    except ValueError:
        return "-"
    words = goal.split()
    if len(words) == 2 and words[0] in ("<=", "keep"):
        return "yes" if value <= float(words[1]) else "no"
    return "-"


def summary(path):
    rows = [("work", "peer", "ratio", "goal", "met")]
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                work, peer, ratio, goal = line.rstrip("\n").split("\t")
                rows.append((work, peer, ratio, goal or "-", met(ratio, goal)))
    widths = [max(len(row[i]) for row in rows) for i in range(5)]
    for n, row in enumerate(rows):
        print("  ".join(cell.ljust(w) for cell, w in zip(row, widths)).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))
    return 0


def main():
    args = sys.argv[1:]
    if not args:
        return benchmark_json()
    if args[0] == "interleave":
        return interleave(args[1:])
    if args[0] == "record" and len(args) == 4:
        record(args[1], args[2], args[3])
        return 0
    if args[0] == "summary" and len(args) == 2:
        return summary(args[1])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
