#!/usr/bin/python3
"""The runner given routines it cannot use: each one's exit status and message, and no command
run (standard output empty). Then a routine that breaks the calling convention: its diagnosis,
and its benchmark refused without timing it."""
import os
import resource
import subprocess
import sys
import tempfile

runner = os.path.abspath(sys.argv[1])
holder = tempfile.TemporaryDirectory()
folder = holder.name


def write(name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


two = write("two.c", "int a(double x) { return (int)x; }\nint b(double x) { return (int)x; }\n")
broken = write("broken.c", "int f(double x) { return x }\n")
junk = write("junk.so", "not an object\n")
builtin = write("builtin.c", "int Trunc32DoubleMWT(double x) { return (int)x; }\n")
clobber = write("clobber.s", """    .text
    .globl clobber_rbx
    .type clobber_rbx, @function
clobber_rbx:
    xorl %ebx, %ebx
    cvttsd2si %xmm0, %eax
    ret
    .size clobber_rbx, .-clobber_rbx
    .section .note.GNU-stack,"",@progbits
""")

good = write("good.c", "int good(double x) { return (int)x; }\n")
subprocess.run(["cc", "-shared", "-fPIC", "-o", os.path.join(folder, "good.so"), good], check=True)
with open(os.path.join(folder, "good.so"), "rb") as file:
    elf = bytearray(file.read())
elf[0x28:0x30] = (len(elf) - 10).to_bytes(8, "little")   # the section headers past the file's end
hostile = os.path.join(folder, "hostile.so")
with open(hostile, "wb") as file:
    file.write(elf)
shared_cache = os.path.join(folder, "shared-cache")
os.mkdir(shared_cache)
os.chmod(shared_cache, 0o777)

# (routines, environment, exit status, words the message must hold)
CASES = [
    ([f"double={folder}/missing.c"], {}, 3, ["missing.c", "No such file"]),
    ([f"double={junk}"], {}, 3, ["junk.so", "not an ELF object for x86-64"]),
    ([f"double={broken}"], {}, 3, ["broken.c", "compile error", "error:"]),
    ([f"double={two}:a"], {"CC": "/nonexistent/cc"}, 3, ["no compiler found", "/nonexistent/cc"]),
    ([f"double={two}:nosuch"], {}, 3, ["two.c", "nosuch"]),
    ([f"double={two}"], {}, 2, ["two.c", "several functions", "a, b"]),
    ([f"quad={two}:a"], {}, 2, ["quad"]),
    ([f"double={two}:a,contract=maybe"], {}, 2, ["maybe"]),
    ([f"double={builtin}"], {}, 2, ["Trunc32DoubleMWT"]),
    ([f"double={two}:a", f"double={two}:a"], {}, 2, ["a"]),
    # A good routine before a bad one: nothing is half-loaded, no command runs.
    ([f"double={two}:a", f"single={folder}/missing.c"], {}, 3, ["missing.c"]),
    ([f"double={hostile}"], {}, 3, ["hostile.so: is a malformed ELF shared object"]),
    # Malformed words: refused before any file is compiled, with no compiler to be found.
    ([f"double={two}:"], {}, 2, [f"--routine double={two}:: no symbol named after the ':'"]),
    ([f"double={two}:a", f"double={two}:b,foo=bar"], {"CC": "/nonexistent/cc"}, 2, ['unknown key "foo"']),
    ([f"double={two}:a,contract=raise,contract=wrap"], {"CC": "/nonexistent/cc"}, 2, ["two contracts given"]),
]

failures = []
for routines, environment, status, words in CASES:
    arguments = [word for routine in routines for word in ("--routine", routine)]
    run = subprocess.run([runner, *arguments, "--validate", "double"], capture_output=True, timeout=120,
                         env={**os.environ, **environment})
    err = run.stderr.decode(errors="replace")
    if run.returncode != status or run.stdout or not all(word in err for word in words):
        failures.append(f"{routines} {environment}: exit {run.returncode} (expected {status}), stdout {run.stdout[:200]!r}, "
                        f"stderr {err!r}, expected words {words}")

# A cache folder others may write is refused; a file named like an option is compiled as a file;
# a load needs far less than a GiB of address space.
run = subprocess.run([runner, "--routine", f"double={two}:a", "--routine-cache", shared_cache, "--validate", "double"],
                     capture_output=True, timeout=120)
if run.returncode != 3 or run.stdout or b"routine cache " + shared_cache.encode() + b": is writable by its group or by others (mode 777)" not in run.stderr:
    failures.append(f"shared cache: exit {run.returncode}, {run.stdout[:200]!r}, {run.stderr!r}")
write("-o.c", "int dash_o(double x) { return (int)x; }\n")
limit = 800000 * 1024


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


# A runner that cannot start under the limit on its own (a sanitizer's shadow memory) is run without it.
alone = subprocess.run([runner, "--list"], capture_output=True, timeout=120, preexec_fn=limited)
run = subprocess.run([runner, "--routine", "double=-o.c,contract=indefinite", "--double", "dash_o", "--validate", "double"], cwd=folder,
                     capture_output=True, timeout=300, preexec_fn=limited if alone.returncode == 0 else None)
if run.returncode != 0 or b"dash_o\tPassed" not in run.stdout or os.path.exists(os.path.join(folder, ".c")):
    failures.append(f"-o.c under ulimit -v 800000: exit {run.returncode}, {run.stdout[:300]!r}, {run.stderr!r}")

run = subprocess.run([runner, "--routine", f"double={clobber}", "--double", "clobber_rbx", "--validate", "double",
                      "--benchmark", "double"], capture_output=True, timeout=300)
out, err = run.stdout.decode(), run.stderr.decode()
if run.returncode != 1 or "clobber_rbx\tFailed" not in out or "rbx changed" not in err \
        or "clobber_rbx\tFailed\t999" not in out:
    failures.append(f"clobber: exit {run.returncode}\n{out}\n{err}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
