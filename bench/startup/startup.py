#!/usr/bin/env python3
"""Time from exec to a visible window, for one or more builds of the game, under one Xvfb.

    python3 bench/startup/startup.py [--runs N] [--screen 1600x900x24] <quol> [<quol>...]

Each game is started from the repository's root (its data and assets), with a HOME made for this
measurement and shared by the builds, and ended once its window is mapped. Runs alternate between the builds; one
discarded warm-up run each comes first (it fills the shader cache). Prints per build the median,
the slowest tenth's lower edge (90th percentile), the slowest run, and every time in order.
"""
import argparse
import os
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def build_watcher(folder):
    binary = os.path.join(folder, "map_watch")
    subprocess.run(["cc", "-O1", "-o", binary, os.path.join(HERE, "map_watch.c"), "-lX11"], check=True)
    return binary


def start_xvfb(screen):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-noreset",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = ":" + pipe.readline().strip()
    return xvfb, display


def next_map(watcher, deadline):
    while time.monotonic() < deadline:
        ready, _, _ = select.select([watcher.stdout], [], [], max(0.0, deadline - time.monotonic()))
        if ready:
            return float(watcher.stdout.readline().split()[0])
    return None


def one_start(game, env, watcher, timeout):
    started = time.monotonic()
    process = subprocess.Popen([game], cwd=ROOT, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = next_map(watcher, started + timeout)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    return None if mapped is None else mapped - started


def slowest_tenth(times):
    ordered = sorted(times)
    return ordered[min(len(ordered) - 1, int(len(ordered) * 0.9))]


def measure(games, runs, screen="1600x900x24", timeout=15.0):
    """Seconds from exec to a mapped window, `runs` for each game (inf when none was mapped)."""
    with tempfile.TemporaryDirectory() as folder:
        watcher_binary = build_watcher(folder)
        xvfb, display = start_xvfb(screen)
        env = dict(os.environ, DISPLAY=display, HOME=os.path.join(folder, "home"))
        os.makedirs(env["HOME"])
        env.pop("SDL_VIDEODRIVER", None)
        watcher = subprocess.Popen([watcher_binary], env=env, stdout=subprocess.PIPE, text=True)
        try:
            if watcher.stdout.readline().strip() != "ready":
                sys.exit("map_watch did not start")
            for game in games:
                one_start(game, env, watcher, timeout)
            times = {game: [] for game in games}
            for _ in range(runs):
                for game in games:
                    seconds = one_start(game, env, watcher, timeout)
                    times[game].append(float("inf") if seconds is None else seconds)
        finally:
            watcher.kill()
            xvfb.terminate()
            xvfb.wait()
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=16)
    parser.add_argument("--timeout", type=float, default=15.0)
    parser.add_argument("--screen", default="1600x900x24", help="Xvfb's screen, as scripts/run.sh has it")
    parser.add_argument("games", nargs="+")
    args = parser.parse_args()
    games = [os.path.abspath(game) for game in args.games]
    times = measure(games, args.runs, args.screen, args.timeout)
    for game in games:
        runs = times[game]
        print(f"{os.path.relpath(game, ROOT)}: median {statistics.median(runs):.3f} s, "
              f"slowest tenth from {slowest_tenth(runs):.3f} s, slowest {max(runs):.3f} s")
        print("    " + " ".join(f"{t:.3f}" for t in runs))


if __name__ == "__main__":
    main()
