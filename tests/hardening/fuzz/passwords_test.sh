#!/usr/bin/env bash
# A webmail account with a distinctive password is stored and cleaned against the local site
# (passwords_test.cpp, in a sandbox of its own); then every file of the sandbox - the Wine prefix
# with its registry, the program folder's settings and Log.txt, the temp folders, and the home
# folder where the browser (a Unix program) keeps its own files - and every command line the
# browser was started with are searched for the password in clear or simply encoded.
#
#   passwords_test.sh SOURCE_DIR BUILD_DIR TEST_EXE
set -u
src=$1 build=$2 exe=$3
sandbox=$build/passwords-sandbox
mkdir -p "$sandbox"
source "$src/tests/lib/discard.sh"
discard_sandbox_on_success "$sandbox"
# A password no earlier run used, with characters that need encoding in a form.
password="Kv!Zebra-$(date +%s%N | tail -c 9)-q9#Fz"
commands=$sandbox/browser-command-lines.txt
wrapper=$sandbox/browser-wrapper.sh
rm -f "$commands"
cat > "$wrapper" <<WRAP
#!/bin/sh
# Records its command line, then is the browser.
printf '%s\n' "\$0 \$*" >> "$commands"
exec /usr/bin/chromium "\$@"
WRAP
chmod +x "$wrapper"

KELVARO_FUZZ_PASSWORD=$password KELVARO_FUZZ_BROWSER=$wrapper \
  "$src/scripts/wine-run.sh" --sandbox "$sandbox" "$exe" --gtest_filter='Passwords.*' --gtest_brief=1
status=$?
[ $status -eq 0 ] || { echo "FAIL: the password tests failed ($status)"; exit 1; }
[ -s "$commands" ] || { echo "FAIL: the browser was never started through the wrapper"; exit 1; }
echo "browser started $(wc -l < "$commands") time(s)"

PASSWORD=$password python3 - "$sandbox" <<'PY'
import base64, os, sys, urllib.parse
password = os.environ["PASSWORD"].encode()
forms = {"clear": password, "utf-16": password.decode().encode("utf-16-le"), "hex": password.hex().encode(),
         "HEX": password.hex().upper().encode(), "form-encoded": urllib.parse.quote_plus(password.decode()).encode()}
for pad in range(3):
    b64 = base64.b64encode(b"\0" * pad + password)
    skip = 0 if pad == 0 else pad + 2
    forms["base64/%d" % pad] = b64[skip:skip + (len(password) // 3) * 4 - 4]
# The search must find each form: one planted file per form, each found as that form and then
# taken away again.
control = os.path.join(sys.argv[1], "planted-controls")
os.makedirs(control, exist_ok=True)
for kind, form in forms.items():
    with open(os.path.join(control, kind.replace("/", "-")), "wb") as f:
        f.write(os.urandom(100).replace(b"\0", b"\1") + form + os.urandom(100).replace(b"\0", b"\1"))
found, files, size = [], 0, 0
for root, dirs, names in os.walk(sys.argv[1]):
    for name in names:
        path = os.path.join(root, name)
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        try:
            data = open(path, "rb").read()
        except OSError:
            continue
        files += 1
        size += len(data)
        found += ["%s (%s)" % (path, kind) for kind, form in forms.items() if form in data]
planted = ["%s (%s)" % (os.path.join(control, kind.replace("/", "-")), kind) for kind in forms]
missed = [p for p in planted if p not in found]
found = [f for f in found if not f.startswith(control + os.sep)]
for name in os.listdir(control):
    os.remove(os.path.join(control, name))
os.rmdir(control)
print("searched %d files, %d MB, for %d forms of the password" % (files, size >> 20, len(forms)))
for m in missed:
    print("FAIL: the search missed the planted", m)
found += missed
for f in found:
    print("FAIL: the password in", f)
sys.exit(1 if found else 0)
PY
