#!/usr/bin/env python3
"""Compares the report page as a browser rendered it (its DOM) with the text report of the same
history and period: the period, the Active and Idle totals, every day's Active time and every
task's Active time must read the same. A range shown by weeks or months must show each week's or
month's Active time as the sum of its days in the text report. Also checks that the rendered page holds no element or
attribute that runs code or fetches anything.

    html_page_check.py DOM_FILE HOURS_REPORT_FILE"""

import html.parser
import re
import sys


class pageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.texts = {}          # element id -> text
        self.day_rows = []       # (day, active) of the hours table
        self.task_rows = []      # (active, task) of the task ranking
        self.group_rows = []     # (name, active) of the rows of weeks or months
        self.tags = set()
        self.bad_attributes = []
        self._id = None
        self._row_class = None
        self._cell_texts = None
        self._in_cell = False

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        attributes = dict(attrs)
        for name, value in attrs:
            if name.startswith("on") or name in ("src", "href", "srcset", "action", "formaction"):
                self.bad_attributes.append((tag, name, value))
            if name == "style" and value and "url(" in value:
                self.bad_attributes.append((tag, name, value))
        if "id" in attributes:
            self._id = attributes["id"]
            self.texts[self._id] = ""
        if tag == "tr":
            self._row_class = attributes.get("class")
            self._cell_texts = []
        if tag == "td" and self._cell_texts is not None:
            self._cell_texts.append("")
            self._in_cell = True

    def handle_endtag(self, tag):
        if tag == "td":
            self._in_cell = False
        if tag == "tr" and self._cell_texts is not None:
            cells = self._cell_texts
            if len(cells) == 3 and cells[0] and re.fullmatch(r"\d+:\d\d:\d\d", cells[1]):
                self.day_rows.append((cells[0], cells[1]))
            if self._row_class == "group":
                self.group_rows.append((cells[0], cells[1]))
            if self._row_class == "task":
                self.task_rows.append((cells[0], cells[1]))
            self._cell_texts = None
        if self._id is not None:
            self._id = None

    def handle_data(self, data):
        if self._id is not None:
            self.texts[self._id] += data
        if self._in_cell and self._cell_texts:
            self._cell_texts[-1] += data


def text_report(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    totals = re.fullmatch(r"ACTIVE  (\S+)       IDLE  (\S+)", lines[1])
    days, tasks = [], []
    section = None
    for line in lines[3:]:
        if line in ("Active time by day", "Active time by task"):
            section = line
        elif section == "Active time by day" and line:
            day, active = re.match(r"(\w{3} \w{3} \d{2})     (\S+)", line).groups()
            days.append((day, active))
        elif section == "Active time by task" and line:
            active, task = line.split("    ", 1)
            tasks.append((active, task))
    return lines[0], totals.group(1), totals.group(2), days, tasks


def seconds(text):
    hours, minutes, secs = (int(part) for part in text.split(":"))
    return hours * 3600 + minutes * 60 + secs


def grouped(days, by_week):
    """The text report's days added up by calendar week (a Monday begins one) or month."""
    sums = []
    previous = None
    for day, active in days:
        weekday, month = day.split()[:2]
        if not sums or (weekday == "Mon" if by_week else month != previous):
            sums.append(0)
        previous = month
        sums[-1] += seconds(active)
    return [f"{s // 3600:02d}:{s // 60 % 60:02d}:{s % 60:02d}" for s in sums]


def main():
    dom_path, report_path = sys.argv[1:3]
    page = pageReader()
    page.feed(open(dom_path, encoding="utf-8").read())
    period, active, idle, days, tasks = text_report(report_path)
    failures = []

    def expect(what, seen, wanted):
        if seen != wanted:
            failures.append(f"{what}: page {seen!r}, text report {wanted!r}")

    expect("period", page.texts.get("period"), period)
    expect("Active total", page.texts.get("total-k-active"), active)
    expect("Idle total", page.texts.get("total-k-idle"), idle)
    if page.group_rows:
        expect("rows of days beside the rows of weeks or months", page.day_rows, [])
        by_week = page.group_rows[0][0].startswith("Week of ")
        expect("Active time by week or month", [active for _, active in page.group_rows if active != "00:00:00"],
               [text for text in grouped(days, by_week) if text != "00:00:00"])
    else:
        expect("Active time by day", page.day_rows, days)
    if tasks == [("No tracked activity in this period.", "")] or not tasks:
        tasks = []
    expect("Active time by task", page.task_rows, tasks)
    if not days:
        failures.append("the period has no days")
    for tag in ("script", "img", "iframe", "object", "embed", "link", "image", "use", "foreignobject"):
        if tag in page.tags:
            failures.append(f"the page has a <{tag}> element")
    for bad in page.bad_attributes:
        failures.append(f"the page has the attribute {bad}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"ok: {period}: {len(days)} days and {len(tasks)} tasks agree with the text report")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
