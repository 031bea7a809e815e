#!/usr/bin/env python3
"""Runs each GoogleTest program of a build once as one process, all its tests in one run.

ctest starts every test case in a process of its own, which hides a test that leaves state
behind for the next. The programs and how ctest starts them (arguments, environment, working
folder) come from ctest's own list of the build's tests, so a new program is run without being
named here. Usage: whole_programs.py BUILD_DIR [JOBS]
"""

import json
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

TIMEOUT_SECONDS = 1800


def programs(build_dir):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir, check=True,
                             capture_output=True, text=True).stdout
    seconds = costs(build_dir)
    found, cost = {}, {}
    for test in json.loads(listing)["tests"]:
        command = test.get("command", [])
        # A case ctest found in a program names that one case; a check that runs a program with
        # a pattern of cases is no case of it.
        filters = [word.split("=", 1)[1] for word in command if word.startswith("--gtest_filter=")]
        if len(filters) != 1 or any(sign in filters[0] for sign in "*?-:"):
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        how = (tuple(word for word in command[1:] if not word.startswith("--gtest_filter=")),
               tuple(properties.get("ENVIRONMENT", [])),
               properties.get("WORKING_DIRECTORY", build_dir))
        if found.setdefault(command[0], how) != how:
            sys.exit(f"{command[0]}: its tests are not all started alike, so one run cannot stand for them")
        cost[command[0]] = cost.get(command[0], 0.0) + seconds.get(test["name"], 0.0)
    # The longest first, so that on few processors the last to end is a short one.
    return dict(sorted(found.items(), key=lambda item: -cost[item[0]]))


def costs(build_dir):
    """The seconds each test took in ctest's last run, by name, from ctest's own record."""
    record = os.path.join(build_dir, "Testing", "Temporary", "CTestCostData.txt")
    seconds = {}
    if os.path.exists(record):
        with open(record) as lines:
            for line in lines:
                if line.startswith("---"):
                    break
                name, _runs, cost = line.rstrip("\n").rsplit(" ", 2)
                seconds[name] = float(cost)
    return seconds


def run(program, how):
    arguments, environment, folder = how
    env = dict(os.environ)
    env.update(entry.split("=", 1) for entry in environment)
    start = time.monotonic()
    try:
        done = subprocess.run([program, *arguments, "--gtest_brief=1"], cwd=folder, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              errors="replace", timeout=TIMEOUT_SECONDS)
        status, output = done.returncode, done.stdout
    except subprocess.TimeoutExpired as timeout:
        # On a timeout the output comes back undecoded.
        status, output = f"timed out after {TIMEOUT_SECONDS} s", (timeout.output or b"").decode(errors="replace")
    return program, status, output, time.monotonic() - start


def main():
    build_dir = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    found = programs(build_dir)
    if not found:
        sys.exit(f"ctest lists no GoogleTest program in {build_dir}")
    start = time.monotonic()
    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        runs = [pool.submit(run, program, how) for program, how in found.items()]
        for finished in as_completed(runs):
            program, status, output, seconds = finished.result()
            name = os.path.relpath(program, build_dir)
            if status == 0:
                print(f"passed  {name} ({seconds:.0f} s)", flush=True)
            else:
                print(f"FAILED  {name} ({seconds:.0f} s, status {status})\n{output}", flush=True)
                failed.append(name)
    print(f"{len(found) - len(failed)} of {len(found)} test programs passed as one process each "
          f"({time.monotonic() - start:.0f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
