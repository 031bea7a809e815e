# The Debian packages the build, the tests and the window need; sourced by the two scripts.
# (util-linux: setpriv, with which the save tests run the writer as nobody; libbenchmark-tools
# and python3-scipy: Google Benchmark's compare.py, which must read the runner's JSON; acl and
# attr: the save tests set an ACL and show attributes; locales: the runner's locale test compiles a German
# locale with localedef; python3-jsonschema: the runner's JSON is
# validated against its schema; script: the progress test runs the runner under a terminal; libxml2-utils: xmllint validates
# the runner's JUnit XML against its XSD; slurmctld, slurmd, slurm-client and munge: the Slurm test
# runs examples/slurm's job array on a cluster of one node it starts itself.)
TRUNC32_PACKAGES=(
  cmake make g++ binutils
  libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev fonts-dejavu-core fonts-dejavu-extra
  help2man desktop-file-utils dpkg-dev lintian appstream
  xvfb x11-utils xdotool imagemagick
  cups cups-filters poppler-utils
  util-linux bsdutils acl attr locales
  libbenchmark-tools python3-scipy python3-jsonschema libxml2-utils
  slurmctld slurmd slurm-client munge
)

trunc32_install_packages() {
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${TRUNC32_PACKAGES[@]}"
}
