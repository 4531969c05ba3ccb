#!/usr/bin/env python3
"""Writes a history file of N spans shaped like a heavy user's (as bench/generated_history.h
makes them: a dozen tasks, spans of about two minutes back to back across a handful of
applications, idle, away and paused spans mixed in), ending now, in the file's written form.

    generate_history.py SPANS PATH
"""
import datetime
import sys
import time

APPS = ["code", "firefox", "OUTLOOK", "Teams", "explorer", "WINWORD", "excel", "slack"]
KINDS = ["Active", "Active", "Active", "Active", "Idle", "Away", "Paused"]


def instant(seconds, fraction):
    text = datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S")
    return text + fraction + "Z"


def main():
    spans, path = int(sys.argv[1]), sys.argv[2]
    seed = 0x9E3779B97F4A7C15
    mask = (1 << 64) - 1

    def nxt():
        nonlocal seed
        seed ^= (seed << 13) & mask
        seed ^= seed >> 7
        seed ^= (seed << 17) & mask
        return seed

    tasks = [(t, "Task number %d" % t, t % 3 == 0) for t in range(1, 13)]
    parts = ['{"Version":1,"Tasks":[']
    parts.append(",".join('{"ID":%d,"Name":"%s","Weekly":%s}' % (i, n, "true" if w else "false") for i, n, w in tasks))
    parts.append('],"History":[')
    now = time.time_ns()
    # Clock instants carry nanoseconds: every instant shares the fraction of the end.
    fraction = ("." + "%09d" % (now % 10**9)).rstrip("0").rstrip(".")
    at = now // 10**9 - spans * 137
    task_id = 0
    spans_text = []
    for i in range(spans):
        if i % 40 == 0:
            task_id = nxt() % 13
        start = at
        at += 137 - 30 + nxt() % 60
        kind = KINDS[nxt() % 7]
        app = APPS[nxt() % 8] if kind == "Active" else ""
        name = tasks[task_id - 1][1] if task_id else ""
        spans_text.append('{"Start":"%s","End":"%s","TaskID":%d,"TaskName":"%s","App":"%s","Kind":"%s"}'
                          % (instant(start, fraction), instant(at, fraction), task_id, name, app, kind))
    parts.append(",".join(spans_text))
    parts.append('],"Current":null,"SessionStart":"0001-01-01T00:00:00Z","NextTaskID":12}\n')
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("".join(parts))


if __name__ == "__main__":
    main()
