#!/usr/bin/env python3
"""Puts the ball at rest in front of a keeper standing at its goal line on the test
server and reports, trial by trial, whether the keeper moves it and clears it.

  tools/still_ball_trials.py [--program P] [--repeats N] [--seconds S]

Each trial starts a test server of its own, paced as the league's server in sync mode
(--timeout 0), and one agent of the program, which plays uniform number 1 of
the left team and stands at its formation place near its goal line. Once it has stood
there for a few seconds, play turns to PlayOn with the ball at rest at one of the spots
0.3-0.8 m in front of its torso. A trial counts whether the ball is moved more than
0.3 m within S seconds of game time, and whether it is cleared past the penalty area.
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
import time

from game_figures import HALF_LENGTH, PENALTY_LENGTH, median, send_framed, start_server

# the spots (m ahead of the keeper's torso, m to its left)
SPOTS = [(0.3, 0.0), (0.4, 0.15), (0.5, -0.2), (0.6, 0.3), (0.7, -0.1), (0.8, 0.25), (0.45, -0.35), (0.55, 0.4)]
# the keeper has settled at its place after this much simulated time
SETTLED = 3.0
BALL_HEIGHT = 0.042
MOVED = 0.3
CLEARED_X = PENALTY_LENGTH - HALF_LENGTH
# a ball farther than this from its spot when play starts was not placed
PLACED = 0.05


def last_cycle(log):
    """The newest whole line of the ground-truth log, or None."""
    try:
        with open(log, "rb") as f:
            f.seek(0, os.SEEK_END)
            f.seek(max(0, f.tell() - 65536))
            lines = f.read().splitlines()
    except OSError:
        return None
    for line in reversed(lines):
        try:
            cycle = json.loads(line)
        except ValueError:
            continue
        if "time" in cycle:
            return cycle
    return None


def wait_for(log, done, process):
    while True:
        cycle = last_cycle(log)
        if cycle and done(cycle):
            return cycle
        if process.poll() is not None:
            sys.exit("the test server ended early")
        time.sleep(0.02)


def trial(args, spot, log):
    server, agent_port, _, control_port = start_server(args.server, ["--timeout", "0", "--log", log])
    env = dict(os.environ, ZARVON_HOST="127.0.0.1", ZARVON_PORT=str(agent_port))
    agent = subprocess.Popen([args.program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    keeper = wait_for(log, lambda c: c["time"] >= SETTLED and c["robots"], server)["robots"][0]["pos"]
    ball = (keeper[0] + spot[0], keeper[1] + spot[1])
    # the ball goes back to the centre spot in every cycle before the kick-off: it is
    # placed again after the play mode, in case the server reads the two apart
    place = "(ball (pos %.3f %.3f %.3f)(vel 0 0 0))" % (ball[0], ball[1], BALL_HEIGHT)
    send_framed(control_port, place, "(playMode PlayOn)", place)
    wait_for(log, lambda c: c["gameTime"] >= args.seconds, server)
    send_framed(control_port, "(killsim)")
    server.communicate()
    agent.wait()
    cycles = []
    with open(log) as f:
        for line in f:
            cycle = json.loads(line)
            if "time" in cycle and cycle["playMode"] == "PlayOn" and cycle["gameTime"] <= args.seconds:
                cycles.append(cycle)
    placed = next((c for c in cycles if math.dist(c["ball"]["pos"][:2], ball) < PLACED), None)
    if placed is None:
        return None
    rest = placed["ball"]["pos"][:2]
    after = cycles[cycles.index(placed):]
    moved = next((c["gameTime"] - placed["gameTime"] for c in after if math.dist(c["ball"]["pos"][:2], rest) > MOVED),
                 None)
    cleared = next((c["gameTime"] - placed["gameTime"] for c in after if c["ball"]["pos"][0] > CLEARED_X), None)
    return moved, cleared


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--server", default=os.path.join(root, "build/tools/testserver/zarvon3d-testserver"))
    parser.add_argument("--program", default=os.path.join(root, "build/app/zarvon3d"), help="the keeper's program")
    parser.add_argument("--repeats", type=int, default=1, help="trials per spot")
    parser.add_argument("--seconds", type=float, default=17.0, help="game time each trial plays")
    args = parser.parse_args()
    print("spot (m ahead, m left)  moved more than %.1f m after (s)  cleared past x = %.1f after (s)" % (
        MOVED, CLEARED_X))
    moves = []
    clears = []
    trials = 0
    with tempfile.TemporaryDirectory() as folder:
        for repeat in range(args.repeats):
            for number, spot in enumerate(SPOTS):
                result = trial(args, spot, os.path.join(folder, "trial-%d-%d.jsonl" % (repeat, number)))
                if result is None:
                    print("(%.2f, %+.2f)  the ball was not placed" % spot)
                    continue
                trials += 1
                moved, cleared = result
                moves += [moved] if moved is not None else []
                clears += [cleared] if cleared is not None else []
                print("(%.2f, %+.2f)  %s  %s" % (spot + tuple(
                    "never" if t is None else "%.1f" % t for t in (moved, cleared))), flush=True)
    print("%d trials: the ball moved more than %.1f m in %d (median after %.1f s), cleared past the penalty area "
          "in %d" % (trials, MOVED, len(moves), median(moves), len(clears)))


if __name__ == "__main__":
    main()
