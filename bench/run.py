#!/usr/bin/env python3
"""Runs the benchmarks of a build, and beside raylib 6.0's build of the game when one is given.

    python3 bench/run.py BUILD [--raylib RAYLIB_BUILD] [--repeats N] [--smoke] [FILTER...]

BUILD holds the benchmarks (-DQUOL_BENCH=ON) and the game; RAYLIB_BUILD holds the game, bench_game
and bench_frame linked against raylib 6.0 (-DQUOL_SYSTEM_RAYLIB=ON). Only the benchmarks whose name contains one of the
FILTER words run. bench_frame, bench_game and bench_startup run alternately with raylib's and report the medians,
the ratios and whether each goal is met. --smoke runs everything once briefly, to check that it
works, not how fast. Without DISPLAY the runs share one Xvfb screen larger than the window.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(SOURCE, "tests", "support"), os.path.join(SOURCE, "bench", "startup")]
import harness  # noqa: E402  (the window tests' Xvfb start, which copes with a busy machine)
import startup  # noqa: E402

GAME_FILES = ["assets", "shaders", "data", "icon.png", "version.txt", "steam_appid.txt"]
STATES = ["menu", "day", "night", "pause"]
STATE_NAMES = {"menu": "main menu", "day": "game scene by day", "night": "game scene at night", "pause": "pause menu"}
MEMORY_SECONDS = 30  # resident memory is read after this long in the game scene by day
# The goals: the most each figure of ours may be over raylib 6.0's.
GOALS = {"menu": 0.5, "day": 0.5, "night": 0.5, "pause": 0.8, "memory": 0.85, "frame": 0.75,
         "startup": 1.0}
STARTUP_RUNS = 16


class Bench_Failure(Exception):
    pass


def run(command, cwd=SOURCE, env=None):
    """The output of a run that must end with status 0."""
    done = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=600)
    if done.returncode != 0:
        raise Bench_Failure(f"{' '.join(command)} ended with status {done.returncode}:\n{done.stdout}")
    return done.stdout


def start_display():
    """One Xvfb for every run when there is no display; returns it, or None."""
    if os.environ.get("DISPLAY"):
        return None
    xvfb, display = harness.start_xvfb(screen="1920x1080x24")
    os.environ["DISPLAY"] = display
    return xvfb


def binary(build, name):
    path = os.path.join(os.path.abspath(build), "bench", name.removeprefix("bench_"), name)
    if not os.access(path, os.X_OK):
        raise Bench_Failure(f"{path} is missing: build it with -DQUOL_BENCH=ON")
    return path


def google_benchmark(build, name, smoke):
    if not smoke:
        status = subprocess.run([binary(build, name)], cwd=SOURCE, timeout=600).returncode
        if status != 0:
            raise Bench_Failure(f"{name} ended with status {status}")
        return
    # The 1.7 flag takes plain seconds; bench_saves fixes its iterations and takes --smoke instead.
    output = run([binary(build, name), "--smoke" if name == "bench_saves" else "--benchmark_min_time=0.001"])
    results = re.findall(r"^(?:\x1b\[[0-9;]*m)*BM_", output, re.M)  # bench_json colours its lines
    if not results or "ERROR OCCURRED" in output:  # a benchmark's SkipWithError
        raise Bench_Failure(f"{name} did not run each benchmark:\n{output}")
    print(f"  {len(results)} result lines")


def frame_cpu(path, frames):
    output = run([path, str(frames)])
    found = re.search(r"CPU time per frame:\s+median ([\d.]+) ms", output)
    if not found:
        raise Bench_Failure(f"{path} printed no CPU time:\n{output}")
    return float(found.group(1))


def game_run(path, state, seconds, warm_up, scratch):
    env = dict(os.environ, HOME=os.path.join(scratch, "home"), USERPROFILE="")
    output = run([path, state, "--seconds", str(seconds), "--warm-up", str(warm_up)], cwd=scratch, env=env)
    found = re.search(r"^result cpu_ms ([\d.]+) rss_mb ([\d.]+) frames (\d+)$", output, re.M)
    if not found:
        raise Bench_Failure(f"{path} {state} printed no result:\n{output}")
    return float(found.group(1)), float(found.group(2))


def alternated(builds, repeats, measure):
    """measure(build) for each build, `repeats` rounds, the first build first in every other round."""
    results = {who: [] for who in builds}
    order = list(builds)
    for round_number in range(repeats):
        for who in order if round_number % 2 == 0 else reversed(order):
            results[who].append(measure(who, builds[who]))
    return results


def report_row(label, ours, theirs, goal_key, unit, smoke):
    digits = 3 if unit == "s" else 2
    line = f"  {label:<22} ours {statistics.median(ours):8.{digits}f} {unit}"
    if theirs:
        ratio = statistics.median(ours) / statistics.median(theirs)
        line += f"   raylib {statistics.median(theirs):8.{digits}f} {unit}   ours/raylib {ratio:.2f}"
        if not smoke:  # a smoke run's few frames measure nothing
            goal = GOALS[goal_key]
            line += f"   goal at most {goal:.2f}: {'met' if ratio <= goal else 'not met'}"
    print(line)


def frame_benchmark(builds, repeats, smoke):
    frames = 10 if smoke else 600
    paths = {who: binary(build, "bench_frame") for who, build in builds.items()}

    def measure(who, path):
        cpu = frame_cpu(path, frames)
        if not smoke:
            print(f"    {who:<7} {cpu:7.2f} ms", flush=True)
        return cpu

    cpu = alternated(paths, repeats, measure)
    print(f"bench_frame, median CPU time of the representative frame ({frames} frames a run, {repeats} runs each)"
          + (", a smoke run: no measurement" if smoke else "") + ":")
    report_row("frame", cpu["ours"], cpu.get("raylib"), "frame", "ms", smoke)


def game_benchmark(builds, repeats, smoke):
    paths = {who: binary(build, "bench_game") for who, build in builds.items()}
    scratch = tempfile.mkdtemp(prefix="quol-bench-")
    try:
        for name in GAME_FILES:
            os.symlink(os.path.join(SOURCE, name), os.path.join(scratch, name))
        os.mkdir(os.path.join(scratch, "home"))
        results = {}
        for state in STATES:
            seconds, warm_up = (0.3, 0.1) if smoke else (MEMORY_SECONDS if state == "day" else 10, 2)

            def measure(who, path):
                figures = game_run(path, state, seconds, warm_up, scratch)
                if not smoke:
                    print(f"    {state:<6} {who:<7} {figures[0]:7.2f} ms per frame, {figures[1]:6.1f} MB", flush=True)
                return figures

            results[state] = alternated(paths, repeats, measure)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"bench_game, the real game: process CPU per frame, all threads ({repeats} runs each, medians)"
          + (", a smoke run: no measurement" if smoke else "") + ":")
    for state in STATES:
        ours = [cpu for cpu, _ in results[state]["ours"]]
        theirs = [cpu for cpu, _ in results[state].get("raylib", [])]
        report_row(STATE_NAMES[state], ours, theirs, state, "ms", smoke)
    print(f"  resident memory after {0.3 if smoke else MEMORY_SECONDS} s in the game scene:")
    report_row("memory", [rss for _, rss in results["day"]["ours"]],
               [rss for _, rss in results["day"].get("raylib", [])], "memory", "MB", smoke)


def startup_benchmark(builds, smoke):
    games = {who: os.path.join(os.path.abspath(build), "quol") for who, build in builds.items()}
    for game in games.values():
        if not os.access(game, os.X_OK):
            raise Bench_Failure(f"{game} is missing: build the game there too")
    runs = 1 if smoke else STARTUP_RUNS
    times = startup.measure(list(games.values()), runs)
    if any(t == float("inf") for runs_of_one in times.values() for t in runs_of_one):
        raise Bench_Failure("a start showed no window")
    ours, theirs = times[games["ours"]], times.get(games.get("raylib"), [])
    print(f"bench_startup, from exec to a mapped window ({runs} runs each, alternated)"
          + (", a smoke run: no measurement" if smoke else "") + ":")
    report_row("median", ours, theirs, "startup", "s", smoke)
    report_row("slowest tenth from", [startup.slowest_tenth(ours)], [startup.slowest_tenth(theirs)] if theirs else [],
               "startup", "s", smoke)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--raylib", help="a build linked against raylib 6.0")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("filters", nargs="*")
    options = parser.parse_intermixed_args()
    repeats = 1 if options.smoke else options.repeats
    builds = {"ours": options.build}
    if options.raylib:
        builds["raylib"] = options.raylib

    def chosen(name):
        return not options.filters or any(word in name for word in options.filters)

    os.environ.setdefault("SDL_VIDEODRIVER", "x11")  # our layer: no window is a failure, not SDL's offscreen
    xvfb = start_display() if chosen("bench_frame") or chosen("bench_game") else None
    try:
        for name in ["bench_dix", "bench_json", "bench_saves"]:
            if chosen(name):
                print(f"== {name}", flush=True)
                google_benchmark(options.build, name, options.smoke)
        if chosen("bench_frame"):
            print("== bench_frame", flush=True)
            frame_benchmark(builds, repeats, options.smoke)
        if chosen("bench_game"):
            print("== bench_game", flush=True)
            game_benchmark(builds, repeats, options.smoke)
        if chosen("bench_startup"):
            print("== bench_startup", flush=True)
            startup_benchmark(builds, options.smoke)
    except (Bench_Failure, harness.Test_Failure) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if xvfb:
            harness.stop_process(xvfb)
    return 0


if __name__ == "__main__":
    sys.exit(main())
