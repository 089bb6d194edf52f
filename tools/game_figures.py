#!/usr/bin/env python3
"""Plays a game of two teams on the test server and reports its figures, or
reports the figures of a ground-truth log that exists already.

  tools/game_figures.py --log game.jsonl                      figures of a log
  tools/game_figures.py --play --log game.jsonl [options]     play, then figures

Playing starts the test server (fast pacing, kick-off on command once every
agent plays) and N agents per team, each program's peak resident memory and
processor time measured when it ends.
"""
import argparse
import json
import math
import os
import re
import socket
import struct
import subprocess
import sys
import time

# kick-off formation in the team frame on the league's field (attack mode off); number 3
# stands at either side
FORMATION = {1: (-14.7, 0.0), 2: (-2.1, 0.0), 3: (-4.75, 1.3)}
# the ball is "far" from a robot's formation point beyond this many metres
FAR = 3.0
STEP = 0.02
# the test server's field: goal lines at x = +-15, penalty areas 1.8 m deep and 3.9 m wide
HALF_LENGTH = 15.0
PENALTY_LENGTH = 1.8
PENALTY_HALF_WIDTH = 1.95
# a keeper "at its goal" stands within this many metres of its goal line
KEEPER_NEAR_LINE = 2.0
# a field player stands still while its torso stays within this many metres of where it
# stopped; the stand-stills that matter begin this near the centre spot (a set piece's taker)
STILL_RADIUS = 0.1
NEAR_CENTRE = 2.0


def median(values):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else 0.5 * (ordered[middle - 1] + ordered[middle])


def in_penalty_area(ball, end):
    """Whether the ball lies in the penalty area at the end (-1 left, +1 right)."""
    return end * ball[0] > HALF_LENGTH - PENALTY_LENGTH and abs(ball[1]) < PENALTY_HALF_WIDTH


def field_figures(cycles):
    """Keepers, spacing, the ball's halves and penalty areas, over the cycles in play."""
    out = []
    keeper_line = {}
    keeper_home = {}
    spacing = {}
    halves = [0, 0]
    entries = {-1: 0, 1: 0}
    inside = {-1: False, 1: False}
    playing = 0
    for cycle in cycles:
        ball = cycle["ball"]["pos"]
        if cycle["playMode"] == "BeforeKickOff" or not ball or ball[0] is None:
            continue
        playing += 1
        if ball[0] != 0:
            halves[0 if ball[0] < 0 else 1] += 1
        for end in (-1, 1):
            now = in_penalty_area(ball, end)
            entries[end] += now and not inside[end]
            inside[end] = now
        teams = {}
        for robot in cycle["robots"]:
            if robot["pos"][0] is None:
                continue
            teams.setdefault(robot["side"], []).append(robot["pos"])
            if robot["unum"] == 1:
                own_end = -1 if robot["side"] == "left" else 1
                distance = HALF_LENGTH - own_end * robot["pos"][0]
                keeper_line.setdefault(robot["side"], []).append(distance)
                if own_end * ball[0] < 0:
                    near, count = keeper_home.get(robot["side"], (0, 0))
                    keeper_home[robot["side"]] = (near + (distance <= KEEPER_NEAR_LINE), count + 1)
        for side, positions in teams.items():
            pairs = [math.hypot(a[0] - b[0], a[1] - b[1])
                     for i, a in enumerate(positions) for b in positions[i + 1:]]
            if pairs:
                total, count = spacing.get(side, (0.0, 0))
                spacing[side] = (total + sum(pairs) / len(pairs), count + 1)
    if not playing:
        return ["no cycle in play"]
    out.append("ball in the left half %.0f%%, in the right half %.0f%% of %d cycles in play (the rest on the"
               " halfway line)" % (100.0 * halves[0] / playing, 100.0 * halves[1] / playing, playing))
    out.append("ball entered the left penalty area %d times, the right one %d times" % (entries[-1], entries[1]))
    for side in sorted(keeper_line):
        near, count = keeper_home.get(side, (0, 0))
        home = "%.0f%% within %.0f m of it while the ball is in the other half" % (
            100.0 * near / count, KEEPER_NEAR_LINE) if count else "the ball never in the other half"
        out.append("%s keeper: median %.2f m from its goal line; %s" % (side, median(keeper_line[side]), home))
    for side in sorted(spacing):
        total, count = spacing[side]
        out.append("%s team: mean spacing %.2f m" % (side, total / count))
    return out


def self_collision_figures(cycles, summary):
    """Per robot: cycles of self-collision and fouls per minute, the longest time lying at once;
    the box pairs that collided."""
    lying_since = {}
    longest = {}
    pairs = {}
    for cycle in cycles:
        for robot in cycle["robots"]:
            key = robot["id"]
            if robot["fallen"]:
                lying_since.setdefault(key, cycle["time"])
            elif key in lying_since:
                longest[key] = max(longest.get(key, 0.0), cycle["time"] - lying_since.pop(key))
            for part1, part2, _ in robot.get("selfCollisions", []):
                pairs[(part1, part2)] = pairs.get((part1, part2), 0) + 1
    # a robot still lying when the game ends has lain until then
    end = cycles[-1]["time"] if cycles else 0.0
    for key, since in lying_since.items():
        longest[key] = max(longest.get(key, 0.0), end - since)
    out = ["robot                      self-collision cycles/min  fouls/min  longest lying (s)"]
    for robot in summary["robots"]:
        minutes = robot["cycles"] * STEP / 60.0 or 1.0
        out.append("%-10s %-5s %2d       %25.2f %10.2f %18.2f" % (
            robot["team"][:10], robot["side"], robot["unum"], robot.get("selfCollisionCycles", 0) / minutes,
            robot.get("fouls", 0) / minutes, longest.get(robot["id"], 0.0)))
    out.append("colliding box pairs (cycles): " +
               (", ".join("%s-%s %d" % (a, b, n) for (a, b), n in sorted(pairs.items())) or "none"))
    return out


def kickoff_fates(cycles):
    """Each kick-off's fate, by the kicking side: kept (the taker's touch stood),
    lost (the taker touched again before anyone else: a free kick for the other
    team) or dropped (nobody took it, the referee dropped the ball)."""
    fates = {}
    kicker = None
    taker = None
    previous_mode = ""
    for cycle in cycles:
        mode = cycle["playMode"]
        touches = [(r["side"], r["unum"]) for r in cycle["robots"] if r.get("touch")]
        if mode.startswith("KickOff") and not previous_mode.startswith("KickOff"):
            kicker, taker = mode.split("_")[1].lower(), None
        elif kicker and not taker and not mode.startswith("KickOff"):
            if touches:
                taker = touches[0]
            else:
                fates.setdefault(kicker, []).append("dropped")
                kicker = None
        elif kicker and taker:
            fouls = [c for c in cycle.get("referee", []) if c["call"] == "free kick"]
            if fouls and (fouls[0]["side"], fouls[0]["unum"]) == taker:
                fates.setdefault(kicker, []).append("lost")
                kicker = None
            elif any(touch != taker for touch in touches) or mode != "PlayOn":
                fates.setdefault(kicker, []).append("kept")
                kicker = None
        previous_mode = mode
    return fates


def longest_stand_still(cycles):
    """The longest time in play that a field player, up and near the centre spot, stood still."""
    still = {}
    longest = (0.0, None, None)
    for cycle in cycles:
        for robot in cycle["robots"]:
            key = (robot["side"], robot["unum"])
            pos = robot["pos"]
            if cycle["playMode"] != "PlayOn" or robot["unum"] == 1 or robot["fallen"] or pos[0] is None:
                still.pop(key, None)
                continue
            start = still.get(key)
            if start is None or math.hypot(pos[0] - start[1][0], pos[1] - start[1][1]) > STILL_RADIUS:
                still[key] = start = (cycle["time"], pos)
            if math.hypot(start[1][0], start[1][1]) < NEAR_CENTRE and cycle["time"] - start[0] > longest[0]:
                longest = (cycle["time"] - start[0], key, start[0])
    if longest[1] is None:
        return "no field player stood still near the centre spot in play"
    return "longest stand-still of a field player within %.0f m of the centre spot in play: %.1f s (%s %d, from %.1f s)" % (
        NEAR_CENTRE, longest[0], longest[1][0], longest[1][1], longest[2])


def referee_figures(cycles, summary):
    """What the referee's rules did: kick-offs kept and lost, free kicks, robots beamed and moved."""
    out = []
    for side, fates in sorted(kickoff_fates(cycles).items()):
        out.append("%s kick-offs: %d kept, %d lost, %d dropped" % (
            side, fates.count("kept"), fates.count("lost"), fates.count("dropped")))
    conceded = {}
    for cycle in cycles:
        for call in cycle.get("referee", []):
            if call["call"] == "free kick":
                conceded[call["side"]] = conceded.get(call["side"], 0) + 1
    out.append("free kicks conceded: " + ", ".join(
        "%s %d" % (side, conceded.get(side, 0)) for side in ("left", "right")))
    if summary:
        out.append("robot                  beams  moved")
        for robot in summary["robots"]:
            out.append("%-10s %-5s %2d       %5d  %5d" % (robot["team"][:10], robot["side"], robot["unum"],
                                                        robot.get("beams", 0), robot.get("moved", 0)))
    return out


def formation_point(side, unum):
    if unum not in FORMATION:
        return None
    x, y = FORMATION[unum]
    return (-x, -y) if side == "right" else (x, y)


def figures(log_file):
    cycles = []
    summary = None
    with open(log_file) as log:
        for line in log:
            try:
                record = json.loads(line)
            except json.JSONDecodeError:
                continue  # a line the server had not finished writing
            if "summary" in record:
                summary = record["summary"]
            else:
                cycles.append(record)
    out = []
    if summary:
        out.append("game time %.1f s, goals %d:%d" % (summary["gameTime"], *summary["goals"]))
    # touch events: the first cycle of each contact
    touching = {}
    events = {}
    contact = {}
    first_touch = []
    kickoff_time = None
    previous_mode = ""
    far = {}
    for cycle in cycles:
        mode = cycle["playMode"]
        if mode.startswith("KickOff") and not previous_mode.startswith("KickOff"):
            kickoff_time = cycle["time"]
        previous_mode = mode
        ball = cycle["ball"]["pos"]
        for robot in cycle["robots"]:
            key = (robot["side"], robot["unum"], robot["team"])
            if robot.get("touch"):
                contact[robot["team"]] = contact.get(robot["team"], 0) + 1
                if not touching.get(key):
                    events[robot["team"]] = events.get(robot["team"], 0) + 1
                if kickoff_time is not None:
                    first_touch.append(cycle["time"] - kickoff_time)
                    kickoff_time = None
            touching[key] = robot.get("touch")
            point = formation_point(robot["side"], robot["unum"])
            if mode == "PlayOn" and point and ball and robot["pos"][0] is not None:
                if math.hypot(ball[0] - point[0], ball[1] - point[1]) > FAR:
                    dy = abs(robot["pos"][1]) - abs(point[1]) if robot["unum"] == 3 else robot["pos"][1] - point[1]
                    dist = math.hypot(robot["pos"][0] - point[0], dy)
                    total, count = far.get(key, (0.0, 0))
                    far[key] = (total + dist, count + 1)
    out.extend(field_figures(cycles))
    out.extend(referee_figures(cycles, summary))
    out.append(longest_stand_still(cycles))
    for team in sorted(set(list(events) + list(contact))):
        out.append("team %s: %d touches (%d cycles in contact)" % (team, events.get(team, 0), contact.get(team, 0)))
    if first_touch:
        out.append("kick-off to first touch (s): " + ", ".join("%.1f" % t for t in first_touch))
    else:
        out.append("kick-off to first touch: no touch after a kick-off")
    if summary:
        out.append("robot                      falls  per-min  lying(s) walked(m)      touches  far-ball mean dist to formation (m)")
        for robot in summary["robots"]:
            minutes = robot["cycles"] * STEP / 60.0
            key = (robot["side"], robot["unum"], robot["team"])
            total, count = far.get(key, (0.0, 0))
            mean = "%.2f (%d cycles)" % (total / count, count) if count else "-"
            out.append("%-10s %-5s %2d       %5d  %7.2f  %8.1f %9.1f %12d  %s" % (
                robot["team"][:10], robot["side"], robot["unum"], robot["falls"],
                robot["falls"] / minutes if minutes else 0.0, robot["timeLying"], robot["distance"],
                robot["touches"], mean))
        out.extend(self_collision_figures(cycles, summary))
    return "\n".join(out)


def send_framed(port, *texts):
    """Sends the texts in one connection, in order, each with its length prefix."""
    with socket.create_connection(("127.0.0.1", port)) as control:
        for text in texts:
            data = text.encode()
            control.sendall(struct.pack(">I", len(data)) + data)


def start_server(server_program, options):
    """Starts the test server on ports it picks, kick-off on command only, with the
    options given; its process and its agent, opponent and control ports."""
    server = subprocess.Popen([server_program, "--port", "0", "--opponent-port", "0", "--control-port", "0",
                               "--kickoff-delay", "-1"] + options, stdout=subprocess.PIPE, text=True)
    banner = server.stdout.readline()
    ports = re.search(r":(\d+), team \S+ on port (\d+), control on port (\d+)", banner)
    if not ports:
        sys.exit("no banner from the test server: " + banner)
    return (server,) + tuple(int(p) for p in ports.groups())


def play(args):
    server, agent_port, opponent_port, control_port = start_server(
        args.server, ["--duration", str(args.duration), "--log", args.log])
    agents = []
    os.makedirs(args.out, exist_ok=True)
    for team, program, port in (("left", args.left, agent_port), ("right", args.right, opponent_port)):
        for i in range(args.n):
            env = dict(os.environ, ZARVON_HOST="127.0.0.1", ZARVON_PORT=str(port))
            out = open(os.path.join(args.out, "%s-%d.out" % (team, i + 1)), "w")
            agents.append((team, i + 1, program, subprocess.Popen([program], env=env, stdout=out, stderr=out)))
            time.sleep(0.1)
    playing = 0
    lines = []
    while playing < 2 * args.n:
        line = server.stdout.readline()
        if not line:
            sys.exit("the test server ended before every agent played")
        lines.append(line)
        playing += " plays for " in line
    time.sleep(1.0)
    send_framed(control_port, "(kickOff Left)")
    started = time.time()
    rest = server.stdout.read()
    server.wait()
    wall = time.time() - started
    print("".join(lines) + rest)
    print("wall time from kick-off %.1f s" % wall)
    print("agent              exit  peak RSS (MiB)  CPU (s)  CPU ms per simulated s")
    for team, number, program, process in agents:
        _, status, usage = os.wait4(process.pid, 0)
        cpu = usage.ru_utime + usage.ru_stime
        print("%-5s %2d %-10s %4d  %14.1f  %7.2f  %8.2f" % (
            team, number, os.path.basename(program)[:10], os.waitstatus_to_exitcode(status),
            usage.ru_maxrss / 1024.0, cpu, 1000.0 * cpu / args.duration))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--log", required=True, help="the ground-truth log (written when playing)")
    parser.add_argument("--play", action="store_true", help="play a game first")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--server", default=os.path.join(root, "build/tools/testserver/zarvon3d-testserver"))
    parser.add_argument("--left", default=os.path.join(root, "build/app/zarvon3d"), help="left team's program")
    parser.add_argument("--right", default=os.path.join(root, "build/app/zarvon3d"), help="right team's program")
    parser.add_argument("-n", type=int, default=3, help="agents per team")
    parser.add_argument("--duration", type=float, default=300, help="simulated seconds")
    parser.add_argument("--out", default="game-agents", help="folder for the agents' terminal output")
    args = parser.parse_args()
    if args.play:
        play(args)
    print(figures(args.log))


if __name__ == "__main__":
    main()
