#!/usr/bin/env python3
"""Lists the tests that GoogleTest skipped, with the reason each gave.

Usage: skipped_tests.py TITLE RESULTS_FOLDER

RESULTS_FOLDER holds GoogleTest's XML reports of a CTest run, a folder for
each test program (cmake/FolivantHelpers.cmake). CTest counts a skipped
test as passed, and a shard of a program that runs many tests says nothing
of the ones it skipped: the reports do. Prints nothing when no test was
skipped; always exits with 0, a skip is not a failure.
"""
import pathlib
import sys
import xml.etree.ElementTree as ElementTree


def one_line(text):
    return " ".join(text.split())


def skipped_in(report, program):
    """(program, test, where, reason) of each skipped test of one report."""
    try:
        tree = ElementTree.parse(report)
    except (ElementTree.ParseError, OSError) as error:
        # A program killed while writing leaves a report cut short; the
        # run's own output names that failure.
        return [(program, report.name, "", f"report unreadable, its skips unknown ({error})")]
    found = []
    for case in tree.iter("testcase"):
        if case.get("result") != "skipped":
            continue
        test = f"{case.get('classname')}.{case.get('name')}"
        skip = case.find("skipped")
        # The message is the place of GTEST_SKIP, a line, then the reason.
        where, _, reason = (skip.get("message", "") if skip is not None else "").partition("\n")
        found.append((program, test, where, one_line(reason) or "no reason given"))
    return found


def main():
    if len(sys.argv) != 3:
        print("usage: skipped_tests.py TITLE RESULTS_FOLDER", file=sys.stderr)
        return 2
    title, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    skipped = []
    for report in sorted(folder.rglob("*.xml")):
        program = report.relative_to(folder).parts[0]
        skipped.extend(skipped_in(report, program))
    if not skipped:
        return 0
    skipped.sort()
    print(f"{title}: {len(skipped)} skipped test{'s' if len(skipped) != 1 else ''}:")
    for program, test, where, reason in skipped:
        print(f"  {program} {test}: {reason}" + (f" ({where})" if where else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
