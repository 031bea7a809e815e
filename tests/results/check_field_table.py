"""The field table of a markdown file against the results' schema and the runner's CSV header:
each entry's fields as the schema has them, the CSV's columns as the runner writes them."""
import json
import re
import subprocess
import sys

schema_file, table_file, batch = sys.argv[1:4]
defs = json.load(open(schema_file))["$defs"]
entries = {
    "benchmark": defs["benchmark"]["properties"],
    "failed benchmark": defs["failedBenchmark"]["properties"],
    "suite": defs["suite"]["properties"],
    "wide check": defs["wideCheck"]["properties"],
    "disagreement": defs["wideCheck"]["properties"]["first_disagreements"]["items"]["properties"],
    "develop": defs["develop"]["properties"],
    "timing": defs["timing"]["properties"],
    "timing class": defs["timingClass"]["properties"],
}
rows = {}
for line in open(table_file, encoding="utf-8"):
    row = re.fullmatch(r"\| `([a-z_]+)` \| ([^|]*) \| (yes|-) \| [^|]*\|\n", line)
    if row:
        if row.group(1) in rows:
            sys.exit(f"{table_file}: {row.group(1)} twice")
        rows[row.group(1)] = ({w.strip() for w in row.group(2).split(",")} - {"-"}, row.group(3) == "yes")
if not rows:
    sys.exit(f"{table_file}: no field table")
faults = []
for entry, properties in entries.items():
    table = {name for name, (where, _) in rows.items() if entry in where}
    for name in sorted(set(properties) - table):
        faults.append(f"the schema's {entry} has {name}, the table does not")
    for name in sorted(table - set(properties)):
        faults.append(f"the table gives {entry} {name}, the schema does not")
unknown = {w for where, _ in rows.values() for w in where} - set(entries)
faults += [f"the table names an entry {w} the schema has not" for w in sorted(unknown)]
header = subprocess.run([batch, "--develop", "1", "--format", "csv"], capture_output=True, text=True, check=True).stdout.split("\n")[0].split(",")
if len(header) != len(set(header)):
    faults.append("the CSV's header repeats a column")
table = {name for name, (_, csv) in rows.items() if csv}
faults += [f"the CSV has {name}, the table does not" for name in header if name not in table]
faults += [f"the table gives the CSV {name}, the CSV has not" for name in sorted(table - set(header))]
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
