#!/bin/sh
# Installs the Debian packages that the build, the tests and the benchmarks need.
set -e
packages="cmake g++ make pkg-config git
  libegl-dev libegl-mesa0 libgl-dev libgl1-mesa-dri libglu1-mesa-dev
  libpixman-1-dev libpng-dev libcairo2-dev
  libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core fonttools libftgl-dev
  libgtest-dev binutils
  clang libclang-rt-dev
  cups cups-daemon cups-client libcups2-dev libgl2ps-dev poppler-utils librsvg2-bin"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
$as_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing
