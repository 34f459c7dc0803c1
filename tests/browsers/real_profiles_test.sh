#!/usr/bin/env bash
# The browser cleaners over real profiles: tests/fixtures/browsers/make-profiles.sh makes them
# with Debian's chromium and firefox-esr (once per build folder, again when the script changes),
# a sandbox of its own gets them on its drive D:, and test_browsers.exe's RealProfiles tests seed
# them at the Windows places, clean and look into the databases (real_profiles_test.cpp).
set -eu
src=$1 build=$2 bin=$2/bin
fixtures=$build/browser-fixtures
stamp=$(cat "$src/tests/fixtures/browsers/make-profiles.sh" "$src/tests/fixtures/browsers/site.py" | sha256sum | cut -c1-16)
if [ "$(cat "$fixtures/stamp" 2>/dev/null)" != "$stamp" ]; then
  "$src/tests/fixtures/browsers/make-profiles.sh" "$fixtures/profiles"
  echo "$stamp" > "$fixtures/stamp"
fi
sandbox=$build/browsers-sandbox
rm -rf "$sandbox"
source "$src/tests/lib/discard.sh"
discard_sandbox_on_success "$sandbox"
"$src/scripts/sandbox.sh" create "$sandbox" --map "d:=$sandbox/drives/d" >/dev/null
mkdir -p "$sandbox/drives/d"
cp -r "$fixtures/profiles" "$sandbox/drives/d/profiles"
KELVARO_BROWSER_FIXTURES='D:\profiles' "$src/scripts/wine-run.sh" --sandbox "$sandbox" "$bin/test_browsers.exe" \
  --gtest_filter='RealProfiles.*' --gtest_also_run_disabled_tests 2>&1 | tee "$sandbox/out.txt"
grep -q '\[  PASSED  \]' "$sandbox/out.txt" && ! grep -q -e FAILED -e SKIPPED "$sandbox/out.txt"
