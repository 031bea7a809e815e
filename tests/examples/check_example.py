#!/usr/bin/python3
"""Runs the runner on one of the examples and reads its JSON document as a script would: the
exit status, the schema, and the entries of the loaded routine."""
import json
import subprocess
import sys

import jsonschema

runner, examples, schema_path, case = sys.argv[1:5]


def routine(words):
    return ["--routine", words.replace("EX/", examples + "/")]


# case: (runner arguments, exit status, the routine's name, its contract, what its entries must show)
CASES = {
    "cast": (routine("double=EX/cast.c,contract=indefinite")
             + ["--double", "trunc_cast", "--validate", "double", "--sample", "double 200000", "--seed", "7",
                "--benchmark", "double"],
             0, "trunc_cast", "indefinite", {"suite": "Passed", "sample": "Passed"}),
    "saturate": (routine("single=EX/saturate.c,contract=saturate")
                 + ["--single", "trunc_saturate", "--validate", "single", "--exhaustive", "single",
                    "--range", "4EFFFF00:4F0001FF", "--benchmark", "single"],
                 0, "trunc_saturate", "saturate", {"suite": "Passed", "exhaustive": "Passed"}),
    "x87": (routine("extended=EX/x87.s") + ["--extended", "trunc_x87", "--validate", "extended",
                                             "--sample", "extended 100000", "--seed", "7", "--benchmark", "extended"],
            0, "trunc_x87", "raise", {"suite": "Passed", "sample": "Passed"}),
    # A cast declared as raising: it gives 0x80000000 where it must refuse.
    "cast-as-raise": (routine("double=EX/cast.c") + ["--double", "trunc_cast", "--validate", "double"],
                      1, "trunc_cast", "raise", {"suite": "Failed"}),
    "nearest": (routine("double=EX/nearest.c,contract=indefinite") + ["--double", "trunc_nearest", "--validate", "double"],
                1, "trunc_nearest", "indefinite", {"suite": "Failed"}),
}

arguments, status, name, contract, outcomes = CASES[case]
run = subprocess.run([runner, *arguments, "--no-pause", "--quiet", "--format", "json"],
                     capture_output=True, timeout=600)
assert run.returncode == status, f"exit {run.returncode}, expected {status}: {run.stderr.decode(errors='replace')}"
document = json.loads(run.stdout)
with open(schema_path, encoding="utf-8") as schema_file:
    jsonschema.validate(document, json.load(schema_file))

mine = [entry for entry in document["validations"] if entry["candidate"] == name]
for mode, outcome in outcomes.items():
    entries = [entry for entry in mine if entry["mode"] == mode]
    assert entries, f"no {mode} entry for {name}: {json.dumps(document['validations'])[:2000]}"
    for entry in entries:
        assert entry["outcome"] == outcome, f"{mode}: {entry}"
        assert entry["routine"]["contract"] == contract, entry
        assert entry["routine"]["symbol"] == name, entry
        assert entry["routine"]["file"].startswith(examples), entry
        if outcome == "Failed":
            assert entry["expected"] and entry["got"] and entry["expected"] != entry["got"], entry

timed = [entry for entry in document["benchmarks"] if entry.get("candidate") == name or entry.get("name") == name]
if "--benchmark" in arguments:
    assert timed, f"{name} was not timed: {json.dumps(document['benchmarks'])[:2000]}"
    assert all(entry["routine"]["contract"] == contract for entry in timed)
print(f"{case}: exit {run.returncode}, {len(mine)} validation entries, {len(timed)} benchmark entries")
