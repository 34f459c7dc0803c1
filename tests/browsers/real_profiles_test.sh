#!/usr/bin/env bash
# The browser cleaners over real profiles: tests/fixtures/browsers/make-profiles.sh makes them
# with Debian's chromium and firefox-esr (once per build folder, again when the script changes),
# a sandbox of its own gets them on its drive D:, and test_browsers.exe's RealProfiles tests seed
# them at the Windows places, clean and look into the databases (real_profiles_test.cpp); then
# chromium and firefox-esr start on a copy of the cleaned profiles.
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
KELVARO_BROWSER_FIXTURES='D:\profiles' KELVARO_CLEANED_COPY='D:\cleaned' "$src/scripts/wine-run.sh" \
  --sandbox "$sandbox" "$bin/test_browsers.exe" --gtest_filter='RealProfiles.*' --gtest_also_run_disabled_tests 2>&1 |
  tee "$sandbox/out.txt"
grep -q '\[  PASSED  \]' "$sandbox/out.txt" && ! grep -q -e FAILED -e SKIPPED "$sandbox/out.txt" || exit 1

# The real browsers open the cleaned profiles as they are: nothing reset, bookmarks, logins and the
# kept host's cookies still there. (Chromium on Linux reads its cookies at the profile's top, where
# "Profile 7" keeps them.)
cleaned=$sandbox/drives/d/cleaned
fail() { echo "FAIL: $*"; exit 1; }
export HOME=$sandbox/home
p="$cleaned/chrome/Profile 7"
[ ! -e "$p/History" ] || fail "the cleanup left History"
timeout 60 chromium --headless=new --no-sandbox --no-first-run --disable-gpu --password-store=basic \
  --user-data-dir="$cleaned/chrome" --profile-directory="Profile 7" --dump-dom about:blank >/dev/null 2>&1 ||
  fail "chromium did not open the cleaned profile"
[ -e "$p/History" ] || fail "chromium did not use the cleaned profile"
grep -q kept-bookmark-page "$p/Bookmarks" || fail "chromium lost the bookmarks"
[ "$(sqlite3 "$p/Login Data" 'SELECT username_value FROM logins')" = kept-user ] || fail "chromium lost the login"
[ "$(sqlite3 "$p/Cookies" "SELECT count(*) FROM cookies WHERE host_key = 'localhost'")" = 2 ] ||
  fail "chromium lost the kept host's cookies"
f="$cleaned/firefox-b"
timeout 60 firefox-esr --headless --no-remote --profile "$f" --screenshot "$sandbox/home/shot.png" about:blank \
  >/dev/null 2>&1 || fail "firefox did not open the cleaned profile"
ls "$f" | grep -qi corrupt && fail "firefox took a database for damaged: $(ls "$f" | grep -i corrupt)"
[ "$(sqlite3 "$f/places.sqlite" "SELECT count(*) FROM moz_bookmarks WHERE title = 'kept-bookmark'")" = 1 ] ||
  fail "firefox lost the bookmark"
[ "$(sqlite3 "$f/cookies.sqlite" "SELECT count(*) FROM moz_cookies WHERE host = 'localhost'")" = 2 ] ||
  fail "firefox lost the kept host's cookies"
echo "the real browsers open the cleaned profiles"
