#!/usr/bin/env bash
# cmake --build --target package makes the two Debian packages: their
# fields and files are as Debian expects, lintian finds no error in them,
# and, unpacked into a scratch root, they hold a tool that runs and a
# library that a program builds against twice, through pkg-config and
# through find_package(IopProfiles), and runs on.
set -euo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
build=$(dirname "$IOR")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Under set -e a failing command ends the test: say which.
trap 'echo "package: line $LINENO failed: $BASH_COMMAND" >&2' ERR
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

# What the target package runs, on the build as it stands (the target would
# first bring the whole build up to date, under the feet of the tests that
# run beside this one), into a folder of this test's own.
(cd "$build" && cpack --config CPackConfig.cmake -B "$tmp/packages") >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; exit 1; }
version=$("$IOR" --version | cut -d' ' -f2)-1
arch=$(dpkg --print-architecture)
tool=$tmp/packages/ior_${version}_$arch.deb
dev=$tmp/packages/libiop-profiles-dev_${version}_$arch.deb
for deb in "$tool" "$dev"; do [ -f "$deb" ] && ok || bad "no $deb"; done

# --- the control fields: names, version, section, dependencies.
field_cases=(
  "$tool|Package|ior"
  "$tool|Version|$version"
  "$tool|Section|utils"
  "$tool|Source|iop-profiles"
  "$dev|Package|libiop-profiles-dev"
  "$dev|Version|$version"
  "$dev|Section|libdevel"
  "$dev|Depends|libglib2.0-dev, libstdc++-12-dev | libstdc++-dev"
)
for c in "${field_cases[@]}"; do
  IFS='|' read -r deb name want <<<"$c"
  got=$(dpkg-deb -f "$deb" "$name")
  [ "$got" = "$want" ] && ok || bad "$(basename "$deb") $name: '$got', not '$want'"
done
# The tool's libraries, as dpkg-shlibdeps found them.
depends=$(dpkg-deb -f "$tool" Depends)
for lib in libc6 libglib2.0-0 libstdc++6; do has "$depends" "$lib (>= " "ior Depends"; done
for deb in "$tool" "$dev"; do
  synopsis=$(dpkg-deb -f "$deb" Description | head -1)
  [ -n "$synopsis" ] && [ ${#synopsis} -le 80 ] && ok || bad "$(basename "$deb"): synopsis '$synopsis'"
done

# --- lintian: no error (its warnings are printed for whoever reads the log).
if lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$tool" "$dev" >"$tmp/lintian" 2>&1; then
  ok
else
  bad "lintian: $(cat "$tmp/lintian")"
fi
grep -v '^running with root' "$tmp/lintian" || true

# --- the files of each package.
root=$tmp/root
libdir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for deb in "$tool" "$dev"; do
  dpkg-deb -x "$deb" "$root"
  dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/$(basename "$deb").files"
done
file_cases=(
  "$tool|usr/bin/ior"
  "$tool|usr/share/man/man1/ior.1.gz"
  "$tool|usr/share/bash-completion/completions/ior"
  "$tool|usr/share/doc/ior/copyright"
  "$tool|usr/share/doc/ior/changelog.Debian.gz"
  "$dev|$libdir/libiop_profiles.a"
  "$dev|usr/include/iop-profiles/iop/iop-profiles.h"
  "$dev|usr/include/iop-profiles/platform/giop-buffers.h"
  "$dev|usr/include/iop-profiles/platform/orb-core.h"
  "$dev|usr/include/iop-profiles/platform/objref.h"
  "$dev|$libdir/pkgconfig/iop-profiles.pc"
  "$dev|$libdir/cmake/IopProfiles/IopProfilesConfig.cmake"
  "$dev|$libdir/cmake/IopProfiles/IopProfilesConfigVersion.cmake"
  "$dev|usr/share/doc/libiop-profiles-dev/copyright"
  "$dev|usr/share/doc/libiop-profiles-dev/changelog.Debian.gz"
)
for c in "${file_cases[@]}"; do
  IFS='|' read -r deb path <<<"$c"
  grep -qx "\./$path" "$tmp/$(basename "$deb").files" && ok || bad "$(basename "$deb") lacks /$path"
done
# What a consumer's build reads points nowhere back at the tree they were
# built in (a sanitizer build's library itself names its sources).
if grep -rlF -e "$IOP_SOURCE_DIR" -e "$(cd "$build" && pwd)" "$root/$libdir/cmake" "$root/$libdir/pkgconfig" "$root/usr/include"; then
  bad "the packages name the build tree"
else
  ok
fi
gzip -t "$root/usr/share/man/man1/ior.1.gz" "$root/usr/share/doc/ior/changelog.Debian.gz" && ok || bad "not gzip"
[ "$("$root/usr/bin/ior" --version)" = "ior ${version%-1}" ] && ok || bad "the packaged ior does not run"

# --- a program on the library, built against the unpacked files alone:
# the worked example that describes a reference's profiles.
example=$IOP_SOURCE_DIR/examples/library/describe.c
want=$(tail -n +2 "$IOP_SOURCE_DIR/examples/library/describe.out")
ref=$(cat "$IOP_SOURCE_DIR/examples/module-echo.ior")
# A sanitizer build's library needs the sanitizers' runtime at link time.
san=()
grep -q '^IOP_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && san=(-fsanitize=address,undefined)

# shellcheck disable=SC2046
if cc "${san[@]}" -o "$tmp/describe-pc" "$example" \
     $(PKG_CONFIG_PATH=$root/$libdir/pkgconfig \
       pkg-config --cflags --libs iop-profiles) 2>"$tmp/cc.log"; then
  got=$("$tmp/describe-pc" "$ref" 2>&1) && [ "$got" = "$want" ] && ok || bad "pkg-config build: $got"
else
  bad "pkg-config build: $(cat "$tmp/cc.log")"
fi

mkdir "$tmp/consumer"
cp "$example" "$tmp/consumer/"
cat >"$tmp/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES C)
find_package(IopProfiles 0.1 REQUIRED)
add_executable(describe describe.c)
target_link_libraries(describe PRIVATE IopProfiles::iop_profiles)
CMAKE
if cmake -S "$tmp/consumer" -B "$tmp/consumer/build" -DCMAKE_PREFIX_PATH="$root/usr" \
       -DCMAKE_C_FLAGS="${san[*]}" -DCMAKE_EXE_LINKER_FLAGS="${san[*]}" >"$tmp/cmake.log" 2>&1 &&
   cmake --build "$tmp/consumer/build" >>"$tmp/cmake.log" 2>&1; then
  got=$("$tmp/consumer/build/describe" "$ref" 2>&1) && [ "$got" = "$want" ] && ok || bad "find_package build: $got"
else
  bad "find_package build: $(cat "$tmp/cmake.log")"
fi
# The package's version file refuses a version it does not promise.
cp "$tmp/consumer/CMakeLists.txt" "$tmp/consumer/CMakeLists.ok"
sed -i 's/IopProfiles 0.1 REQUIRED/IopProfiles 1.0 REQUIRED/' "$tmp/consumer/CMakeLists.txt"
if cmake -S "$tmp/consumer" -B "$tmp/consumer/build-1" -DCMAKE_PREFIX_PATH="$root/usr" >"$tmp/cmake-1.log" 2>&1; then
  bad "find_package(IopProfiles 1.0) found 0.x"
else
  has "$(cat "$tmp/cmake-1.log")" "IopProfiles" "find_package(IopProfiles 1.0)"
fi

echo "package: $pass passed, $fail failed"
[ "$fail" = 0 ]
