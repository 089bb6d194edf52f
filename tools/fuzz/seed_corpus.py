#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus from the messages recorded from the
league's server in tests/fixtures/real-server/ (one message a line; the sent
ones after their cycle and a tab): DIR/messages/ holds each message as a file
of its own, for sexp_fuzz and worldmodel_fuzz; DIR/framed/ the same with the
link's 4-byte big-endian length before each, for framing_fuzz."""
import argparse
import pathlib
import struct

FIXTURES = pathlib.Path(__file__).resolve().parents[2] / "tests" / "fixtures" / "real-server"


def recorded_messages():
    """Every recorded message, received and sent, once each, in a stable order."""
    messages = {}
    for path in sorted(FIXTURES.glob("*/*.txt")):
        sent = path.name.endswith(".sent.txt")
        for line in path.read_bytes().splitlines():
            message = line.split(b"\t", 1)[1] if sent else line
            if message:
                messages.setdefault(message, None)
    return list(messages)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("dir", type=pathlib.Path, help="the corpus folder to write")
    out = parser.parse_args().dir
    messages = recorded_messages()
    if not messages:
        parser.exit(1, f"seed_corpus.py: no recorded messages in {FIXTURES}\n")
    for kind in ("messages", "framed"):
        (out / kind).mkdir(parents=True, exist_ok=True)
    for number, message in enumerate(messages):
        name = f"{number:04d}"
        (out / "messages" / name).write_bytes(message)
        (out / "framed" / name).write_bytes(struct.pack(">I", len(message)) + message)
    print(f"seed_corpus.py: {len(messages)} messages into {out}/messages and {out}/framed")


if __name__ == "__main__":
    main()
