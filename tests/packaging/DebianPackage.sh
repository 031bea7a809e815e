#!/usr/bin/env bash
# The Debian package as CPack builds it: its name and version, Depends naming the package of
# every library, plugin and font the programs load, Recommends naming a compiler, its files (the
# examples, the header and the schema the man pages name among them), and the runner started from
# the package unpacked into a scratch root, loading a routine built with the packaged header.
# usage: DebianPackage.sh <cpack> <build tree> <Qt plugin folder> <work folder>
set -uo pipefail

cpack=$1
build=$2
plugins=$3
work=$4

source "$(dirname "$0")/PackageCommon.sh"
need_tools "$cpack" dpkg-deb dpkg-shlibdeps dpkg-query fc-match ldd objdump
build_package "$cpack" "$build" "$work"
echo "package $deb"

[ "$(dpkg-deb -f "$deb" Package)" = trunc32bench ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0.14 ] || fail "package version $(dpkg-deb -f "$deb" Version)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names alone, one per line, alternatives included.
names=$(tr ',|' '\n\n' <<<"$depends" | sed -e 's/(.*)//' -e 's/[[:space:]]//g' -e 's/:.*$//' | grep -v '^$')

# The Debian package that owns a file: by its path or its target's, with or without the /usr of a
# merged /usr.
owner() {
  local path
  for path in "$1" "$(readlink -f "$1")"; do
    for path in "$path" "${path#/usr}" "/usr$path"; do
      dpkg-query -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 | grep . && return 0
    done
  done
  return 0
}

expect_dependency_for() {
  local file=$1 package
  [ -e "$file" ] || fail "$file is not on this machine"
  package=$(owner "$file")
  [ -n "$package" ] || fail "no Debian package owns $file"
  grep -qx "$package" <<<"$names" || fail "Depends lacks $package, which provides $file"
  echo "ok: $package for $file"
}

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
root=$work/root

for installed in usr/bin/trunc32bench usr/bin/trunc32bench-batch usr/share/man/man1/trunc32bench-batch.1.gz \
    usr/share/man/man1/trunc32bench.1.gz usr/share/metainfo/com.quorvix.trunc32bench.metainfo.xml \
    usr/share/doc/trunc32bench/copyright usr/share/doc/trunc32bench/changelog.gz \
    usr/share/applications/trunc32bench.desktop usr/share/icons/hicolor/scalable/apps/trunc32bench.svg \
    usr/share/icons/hicolor/48x48/apps/trunc32bench.png usr/share/icons/hicolor/256x256/apps/trunc32bench.png; do
  [ -f "$root/$installed" ] || fail "the package lacks /$installed"
done

# What a routine of one's own needs, as the man pages name it: the examples (each as in the
# source), the header, the JSON schemas, and a compiler recommended for the sources.
source_root=$(cd "$(dirname "$0")/../.." && pwd)
while IFS= read -r example; do
  cmp -s "$source_root/examples/$example" "$root/usr/share/doc/trunc32bench/examples/$example" \
    || fail "the package's examples lack $example as in the source"
done < <(cd "$source_root/examples" && find . -type f | sed 's|^\./||')
cmp -s "$source_root/examples/trunc32.h" "$root/usr/include/trunc32bench/trunc32.h" || fail "the package lacks /usr/include/trunc32bench/trunc32.h"
for schema in trunc32bench-results.schema.json trunc32bench-comparison.schema.json trunc32bench-processors.schema.json; do
  cmp -s "$source_root/docs/$schema" "$root/usr/share/trunc32bench/$schema" \
    || fail "the package lacks /usr/share/trunc32bench/$schema"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "gcc | c-compiler" ] || fail "Recommends: \"$recommends\", not gcc | c-compiler"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  for path in $(zcat "$page" | grep -o '/usr/[^ ]*[^ .,:]' | sort -u); do
    [ -e "$root$path" ] || fail "$(basename "$page") names $path, which the package lacks"
  done
done
zcat "$root/usr/share/man/man1/trunc32bench-batch.1.gz" | grep -qF '#include <trunc32bench/trunc32.h>' \
  || fail "the runner's page does not say how to include the header"
echo "ok: the examples, the header, the schemas and Recommends: $recommends"

# Every shared library the two programs link against directly (the libraries' own needs are
# their packages' business), and nothing missing further down.
for program in trunc32bench trunc32bench-batch; do
  libraries=$(ldd "$root/usr/bin/$program") || fail "ldd $program failed"
  ! grep -q "not found" <<<"$libraries" || fail "$program: $(grep 'not found' <<<"$libraries")"
  for needed in $(objdump -p "$root/usr/bin/$program" | awk '$1 == "NEEDED" {print $2}'); do
    library=$(awk -v name="$needed" '$1 == name && $2 == "=>" {print $3}' <<<"$libraries")
    [ -n "$library" ] || fail "$program: ldd does not resolve $needed"
    expect_dependency_for "$library"
  done
done

# Loaded by name at run time, out of shlibdeps' sight: the window's platform plugin on X, the
# runner's offscreen one, the print plugin, and the two font families the window asks for.
expect_dependency_for "$plugins/platforms/libqxcb.so"
expect_dependency_for "$plugins/platforms/libqoffscreen.so"
expect_dependency_for "$plugins/printsupport/libcupsprintersupport.so"
for family in "DejaVu Sans Condensed" "DejaVu Sans"; do
  matched=$(fc-match --format '%{family}\n%{file}\n' "$family")
  grep -qx "$family" <<<"$(head -n1 <<<"$matched" | tr ',' '\n')" || fail "fontconfig has no $family"
  expect_dependency_for "$(sed -n 2p <<<"$matched")"
done

version=$("$root/usr/bin/trunc32bench-batch" --version)
status=$?
[ "$status" = 0 ] || fail "trunc32bench-batch --version exited with $status"
[ "$(head -n1 <<<"$version")" = "trunc32bench-batch 1.0.0.14" ] || fail "trunc32bench-batch --version printed \"$version\""
echo "ok: the unpacked trunc32bench-batch --version prints $version"

# A command that runs the session, on a core application.
developed=$("$root/usr/bin/trunc32bench-batch" --develop -2.5 --quiet 2>&1)
status=$?
[ "$status" = 0 ] || fail "trunc32bench-batch --develop -2.5 exited with $status: $developed"
grep -qx -- "-2" <<<"$developed" || fail "trunc32bench-batch --develop -2.5 printed \"$developed\""
echo "ok: the unpacked runner develops -2.5 into -2"

# A routine that refuses through the packaged header, included as the page says, compiles and
# loads in the unpacked runner.
cat >"$work/refuse.c" <<'EOF'
#include <trunc32bench/trunc32.h>

int32_t trunc_refuse(double x)
{
    if (x != x || x >= 2147483648.0 || x <= -2147483649.0)
        return trunc32_raise_integer_overflow();
    return (int32_t)x;
}
EOF
listed=$("$root/usr/bin/trunc32bench-batch" --routine "double=$work/refuse.c" --routine-flags "-O2 -I$root/usr/include" --list 2>&1)
status=$?
[ "$status" = 0 ] || fail "a routine including <trunc32bench/trunc32.h> did not load ($status): $listed"
grep -q "symbol trunc_refuse, contract raise" <<<"$listed" || fail "the list lacks the routine: $listed"
echo "ok: a routine including <trunc32bench/trunc32.h> from the package loads"
