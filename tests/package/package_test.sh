#!/usr/bin/env bash
# Builds the Debian package from the build tree once, then checks it: the programs, manual
# pages and sample folder are in it, its dependencies were worked out from the programs'
# shared libraries, lintian finds no error, and the packaged programs run: cs-demo, from where
# the package puts it, takes a whole session to a validated caller.
# Usage: package_test.sh BUILD_DIR WITH_CSCFG(0|1)
set -euo pipefail
build=$1
with_cscfg=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/call-sentinel_*.deb)
[ -f "${debs[0]}" ] || { cat "$work/cpack.log"; echo "FAIL: no call-sentinel_*.deb made"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Contents.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
expected=(/usr/bin/cs /usr/bin/cs-modemsim /usr/bin/cs-show-record /usr/bin/cs-demo
          /usr/libexec/call-sentinel/cs-make-sample /usr/share/man/man1/cs-demo.1.gz
          /usr/share/man/man1/cs.1.gz /usr/share/man/man1/cs-modemsim.1.gz
          /usr/share/man/man1/cs-show-record.1.gz /usr/share/man/man5/cs.cfg.5.gz
          /usr/share/man/man5/cs-files.5.gz
          /usr/share/call-sentinel/sample/CS.CFG /usr/share/call-sentinel/sample/CSPHONE.CTL
          /usr/share/call-sentinel/sample/CSWELCUM.ASC
          /usr/share/doc/call-sentinel/copyright /usr/share/doc/call-sentinel/changelog.gz)
if [ "$with_cscfg" = 1 ]; then
  expected+=(/usr/bin/cscfg /usr/share/man/man1/cscfg.1.gz)
fi
for f in "${expected[@]}"; do
  grep -qx "$f" "$work/contents" || problem "$f is not in the package"
done
# Nothing from the build tree's tests or the static libraries.
if grep -E '/(test_|lib[^/]*\.a$|include/)' "$work/contents"; then
  problem "the package holds build leftovers (above)"
fi

# Dependencies from dpkg-shlibdeps: the C library and the serial-port library at least.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libgensio libstdc++6; do
  [[ $depends == *"$lib"* ]] || problem "Depends lacks $lib"
done
[ "$(dpkg-deb -f "$deb" Package)" = call-sentinel ] || problem "the package is not named call-sentinel"

# lintian: no errors (warnings are shown).
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  problem "lintian reports errors"
cat "$work/lintian.log"

# The packaged programs run from where the package puts them.
dpkg-deb -x "$deb" "$work/root"
for p in cs cs-modemsim cs-show-record cs-demo; do
  out=$("$work/root/usr/bin/$p" --version) || problem "$p --version failed"
  [[ $out == "$p (Call-Sentinel) "* ]] || problem "$p --version printed: $out"
done
# The sample CS.CFG passes the set-up check's reading of it (its paths need the BBS).
sample="$work/root/usr/share/call-sentinel/sample"
(cd "$sample" && "$work/root/usr/bin/cs" --check >"$work/check.log" 2>&1) || true
grep -q "^ok    CS.CFG: 33 settings read$" "$work/check.log" ||
  { cat "$work/check.log"; problem "the sample CS.CFG does not read cleanly"; }

# The demonstration from the unpacked package, as on a machine with only the package: a board
# laid out in a folder it makes, one whole session, the caller validated.
if "$work/root/usr/bin/cs-demo" "$work/board" </dev/null >"$work/demo.log" 2>&1; then
  grep -q "Successful session. User has been validated." "$work/board/CS/cs.log" ||
    { cat "$work/demo.log"; problem "cs-demo's log lacks the validation"; }
else
  cat "$work/demo.log"
  problem "cs-demo did not validate its caller"
fi

exit $fail
