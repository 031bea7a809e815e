# What the package tests share: failing with a reason, needing their tools, and building the one
# package with CPack into a folder of their own. Sourced.

fail() {
  echo "FAIL: $*"
  exit 1
}

# Skips (77) when a tool is missing; on CI a missing tool fails.
need_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      [ "${CI:-}" = true ] && fail "$tool is not installed (scripts/packages.sh lists it)"
      echo "SKIP: $tool is not installed (scripts/packages.sh lists it)"
      exit 77
    fi
  done
}

# build_package CPACK BUILD WORK: sets deb to the package CPack made from BUILD into WORK/out.
build_package() {
  rm -rf "$3"
  mkdir -p "$3"
  "$1" -G DEB --config "$2/CPackConfig.cmake" -B "$3/out" >"$3/cpack.log" 2>&1 \
    || { cat "$3/cpack.log"; fail "cpack -G DEB failed"; }
  local debs=("$3"/out/*.deb)
  [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
  deb=${debs[0]}
}
