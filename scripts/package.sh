#!/usr/bin/env bash
# Builds the Debian package and checks it:
#   scripts/package.sh          the .deb in build-pkg/package/
# BUILD_DIR names the build folder (default build-pkg, made as a Release
# build with Debian's hardening flags); one that exists keeps its own
# configuration, so scripts/test.sh packages the build it has just tested.
# The package's contents are listed and must hold the programs, the desktop
# entry, the icons, the manual pages, the metainfo and the completion; the
# desktop entry goes through desktop-file-validate, the metainfo through
# appstreamcli validate --no-net and the package through lintian. An error
# of any of them fails the script; lintian's warnings are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

build=${BUILD_DIR:-build-pkg}
if [ ! -f "$build/CMakeCache.txt" ]; then
  # cpack installs without building everything first: the tests and
  # benchmarks are no part of the package.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISEL_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target brisel18 brisel18-cli brisel18-password devsim brisel18-install-files
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/brisel18_*.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
echo "Contents:"
dpkg-deb --contents "$deb" | awk '{print "  " $1 " " $6}'

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
missing=0
for file in \
  usr/bin/brisel18 usr/bin/brisel18-cli usr/bin/brisel18-password usr/bin/devsim \
  usr/share/applications/org.brisel18.brisel18.desktop \
  usr/share/metainfo/org.brisel18.brisel18.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/brisel18.svg \
  usr/share/icons/hicolor/48x48/apps/brisel18.png usr/share/icons/hicolor/256x256/apps/brisel18.png \
  usr/share/man/man1/brisel18.1.gz usr/share/man/man1/brisel18-cli.1.gz usr/share/man/man1/brisel18-password.1.gz \
  usr/share/bash-completion/completions/brisel18-cli \
  usr/share/brisel18/DataChip.cfg usr/share/brisel18/DataChip.facts usr/share/brisel18/demo/blink16f877a.hex usr/share/brisel18/udev/60-brisel18.rules \
  usr/share/doc/brisel18/copyright; do
  if [ ! -e "$unpacked/$file" ]; then
    echo "missing from the package: /$file" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ]

desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
# Errors fail; warnings are shown (the README's "Installing and the Debian
# package" says what lintian still notes and why).
lintian --fail-on error --display-level '>=warning' "$deb"
echo "Package checked: $deb"
