#!/usr/bin/env python3
"""Writes a realistic history file to stdout: a few tasks and general tracking over some weeks of
working days in a time zone of the caller's choice, with application switches, idle time, a
locked lunch break and pauses. The same arguments always give the same file.

    sample_history.py [--zone Europe/Berlin] [--first 2025-10-06] [--days 28] [--seed 5]

Used for the report page's screenshot and its browser test; the default weeks include the end
of daylight-saving time in Europe (Sunday 2025-10-26 has 25 hours)."""

import argparse
import datetime as dt
import json
import random
import sys
import zoneinfo

TASKS = [
    (1, "Client portal", True, ["Code", "firefox", "WindowsTerminal", "Teams"]),
    (2, "Quarterly report", False, ["EXCEL", "WINWORD", "OUTLOOK"]),
    (3, "Code review", False, ["firefox", "Code"]),
    (4, "Support tickets", False, ["OUTLOOK", "firefox", "Teams"]),
]
GENERAL_APPS = ["OUTLOOK", "Teams", "firefox", "explorer"]


def stamp(moment, zone):
    text = moment.astimezone(zone).isoformat(timespec="seconds")
    return text[:-6] + "Z" if text.endswith("+00:00") else text


class historyBuilder:
    def __init__(self, zone, rng):
        self.zone = zone
        self.rng = rng
        self.spans = []

    def span(self, start, end, task, kind, app=""):
        if end <= start:
            return
        task_id, name = (task[0], task[1]) if task else (0, "")
        self.spans.append({"Start": stamp(start, self.zone), "End": stamp(end, self.zone), "TaskID": task_id,
                           "TaskName": name, "App": app if kind == "Active" else "", "Kind": kind})

    def session(self, start, minutes, task):
        """One session of about `minutes`, spans back to back; returns its end."""
        apps = task[3] if task else GENERAL_APPS
        now = start
        end = start + dt.timedelta(minutes=minutes)
        while now < end:
            roll = self.rng.random()
            if roll < 0.08:
                kind, length = "Idle", self.rng.uniform(5, 14)
            elif roll < 0.12:
                kind, length = "Paused", self.rng.uniform(8, 20)
            else:
                kind, length = "Active", self.rng.uniform(4, 38)
            following = min(end, now + dt.timedelta(minutes=length, seconds=self.rng.randint(0, 59)))
            self.span(now, following, task, kind, self.rng.choice(apps))
            now = following
        return now

    def working_day(self, day, rng):
        hour = dt.datetime.combine(day, dt.time(8, rng.randint(20, 59), rng.randint(0, 59)), self.zone)
        morning = rng.sample(TASKS, 2) + [None]
        now = hour
        for task in morning:
            now = self.session(now, rng.uniform(45, 110), task) + dt.timedelta(minutes=rng.randint(1, 6))
        # Lunch: the session stays open and the locked machine counts as away.
        lunch_task = rng.choice(TASKS)
        now = self.session(now, rng.uniform(20, 40), lunch_task)
        back = now + dt.timedelta(minutes=rng.uniform(30, 55))
        self.span(now, back, lunch_task, "Away")
        now = self.session(back, rng.uniform(30, 60), lunch_task)
        for task in rng.sample(TASKS, 2):
            now = self.session(now + dt.timedelta(minutes=rng.randint(2, 10)), rng.uniform(50, 120), task)

    def weekend_day(self, day, rng):
        if rng.random() < 0.5:
            start = dt.datetime.combine(day, dt.time(rng.randint(10, 15), rng.randint(0, 59)), self.zone)
            self.session(start, rng.uniform(40, 100), None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zone", default="Europe/Berlin")
    parser.add_argument("--first", default="2025-10-06")
    parser.add_argument("--days", type=int, default=28)
    parser.add_argument("--seed", type=int, default=5)
    args = parser.parse_args()
    zone = zoneinfo.ZoneInfo(args.zone)
    rng = random.Random(args.seed)
    builder = historyBuilder(zone, rng)
    first = dt.date.fromisoformat(args.first)
    for n in range(args.days):
        day = first + dt.timedelta(days=n)
        if day.weekday() < 5:
            builder.working_day(day, rng)
        else:
            builder.weekend_day(day, rng)
    ledger = {
        "Version": 1,
        "Tasks": [{"ID": t[0], "Name": t[1], "Weekly": t[2]} for t in TASKS],
        "History": builder.spans,
        "Current": None,
        "SessionStart": "0001-01-01T00:00:00Z",
        "NextTaskID": len(TASKS),
    }
    sys.stdout.write(json.dumps(ledger, ensure_ascii=False, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
