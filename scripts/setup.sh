#!/bin/sh
# Installs what the build needs from Debian's packages, when it is missing. Runs as root.
set -e
PACKAGES="g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev libpugixml-dev duktape-dev clang libclang-rt-14-dev libsndfile1-dev
  juce-modules-source libfreetype-dev libx11-dev libxext-dev libpng-dev libjpeg-dev zlib1g-dev
  fonts-dejavu-core fonts-dejavu-extra"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends $missing
fi
