#!/bin/sh
# Installs the Debian packages the project needs: `setup.sh demo` only those of the module, the
# platform layer and kelhost (what `make demo` builds); `setup.sh` everything the tests, the
# benchmarks and the fuzzers need as well.
set -e
# The module, the platform layer, the SDK and kelhost.
demo_packages="cmake g++ make pkg-config
  libegl-dev libegl-mesa0 libgl-dev libgl1-mesa-dri libglu1-mesa-dev
  libpixman-1-dev libpng-dev
  libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core libftgl-dev
  libx11-dev libcairo2-dev libcups2-dev libgl2ps-dev"
# The tests, the benchmarks and the fuzzers; the Debian packages and the API reference.
packages="$demo_packages git
  fonttools
  libgtest-dev binutils
  xvfb libxtst-dev libsdl2-dev
  clang libclang-rt-dev
  cups cups-daemon cups-client poppler-utils librsvg2-bin
  debhelper dpkg-dev lintian doxygen"
[ "$1" = demo ] && packages="$demo_packages"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
cannot_install() {
  echo "setup.sh: these Debian packages are missing:$missing" >&2
  echo "setup.sh: $1; as root, run:  apt-get install$missing" >&2
  exit 1
}
as_root=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || cannot_install "not root and no sudo here"
  # sudo that would ask for a password where no one can answer.
  sudo -n true 2>/dev/null || [ -t 0 ] || cannot_install "sudo needs a password and there is no terminal"
  as_root="sudo"
fi
$as_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing
