#!/usr/bin/env bash
# Builds the Debian package vantarel_<version>_<arch>.deb in the build folder
# from a staged `cmake --install`: scripts/package.sh [build folder]
# (build-pkg/ in the source tree unless given). Prints the package's path.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$repo/build-pkg}")"

for tool in dpkg-deb dpkg-shlibdeps rsvg-convert gzip strip; do
  if ! command -v "$tool" >/dev/null; then
    echo "package.sh: $tool is missing (apt install dpkg-dev librsvg2-bin binutils)" >&2
    exit 1
  fi
done

# Configured again in any case: a drawing tool installed since is found then.
# What it installs never holds the test socket, which runs script in the
# pages: a test build installs the module made without it.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake "$build" >/dev/null
else
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTAREL_TEST_HOOKS=OFF \
    -DVANTAREL_BUILD_BENCH=OFF >/dev/null
fi
if ! cmake --build "$build" -j2 --target vantarel vantarel_icons >"$build/package-build.log" 2>&1; then
  tail -n 40 "$build/package-build.log" >&2
  exit 1
fi

version="$(cat "$build/packaging/version")"
arch="$(dpkg --print-architecture)"
changelog_version="$(sed -n '1s/^vantarel (\([^)]*\)).*/\1/p' "$repo/packaging/changelog")"
if [ "$changelog_version" != "$version" ]; then
  echo "package.sh: packaging/changelog starts at $changelog_version, the project is $version:" \
    "add an entry for $version" >&2
  exit 1
fi

stage="$build/deb-root"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
# The program and any module it loads; debug symbols stay in the build folder's copies.
mapfile -t elf_files < <(find "$stage" -type f -exec sh -c \
  'for f; do [ "$(head -c 4 "$f")" = "$(printf "\177ELF")" ] && echo "$f"; done' sh {} +)
if [ ${#elf_files[@]} -eq 0 ]; then
  echo "package.sh: the install holds no program" >&2
  exit 1
fi
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${elf_files[@]}"
gzip -9n "$stage/usr/share/man/man1/vantarel.1"
doc="$stage/usr/share/doc/vantarel"
install -D -m 644 "$repo/packaging/copyright" "$doc/copyright"
# A native package (no Debian revision): its changelog is changelog.gz.
gzip -9n -c "$repo/packaging/changelog" >"$doc/changelog.gz"
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/bin/vantarel"

# Libraries from the program's own links; dpkg-shlibdeps wants a source
# package around it, so it gets a minimal one of its own.
shlibs_dir="$build/deb-shlibs"
rm -rf "$shlibs_dir"
mkdir -p "$shlibs_dir/debian"
printf 'Source: vantarel\n\nPackage: vantarel\nArchitecture: any\n' >"$shlibs_dir/debian/control"
# It warns that the files are not under debian/vantarel/, as no package build has them there.
shlibs="$(cd "$shlibs_dir" && dpkg-shlibdeps -O "${elf_files[@]}" \
  2> >(grep -v "should already be installed" >&2) | sed -n 's/^shlibs:Depends=//p')"
rm -rf "$shlibs_dir"
if [ -z "$shlibs" ]; then
  echo "package.sh: dpkg-shlibdeps found no libraries for ${elf_files[*]#"$stage"}" >&2
  exit 1
fi

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) \
  >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: vantarel
Version: $version
Architecture: $arch
Maintainer: The Vantarel developers <developers@vantarel.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $shlibs, xdg-utils
Suggests: x-terminal-emulator, xdg-desktop-portal
Section: utils
Priority: optional
Homepage: https://vantarel.org/
Description: tray launcher with a board of links
 Vantarel lives in the system tray and keeps links in coloured groups on a
 free-form board. A click on a link opens a folder, file or web address,
 starts an application, opens a path in an editor or browser, or runs a
 command line in a login shell or a new terminal window.
 .
 A global shortcut or the tray item shows and hides the board, and the
 library can be listed, run, exported and imported from a terminal.
CONTROL
chmod 644 "$stage/DEBIAN/control"

deb="$build/vantarel_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
