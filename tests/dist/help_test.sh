#!/usr/bin/env bash
# The help file as built: Kelvaro.chm in the build folder, read back with extract_chmLib. Every
# page and option group of the window (listed by the program itself, help_topics.exe) has an
# entry of that name in the contents whose topic is in the file and carries that title; every
# option's caption is explained in a topic; every page of docs/help is in the contents and the file.
set -u
src=$1 build=$2
chm=$build/Kelvaro.chm
sandbox=$build/help-sandbox
work=$build/help-test
fails=0; passes=0
check() { if eval "$2"; then passes=$((passes+1)); else echo "FAIL: $1"; fails=$((fails+1)); fi; }

[ -s "$chm" ] || { echo "FAIL: no help file $chm"; exit 1; }
rm -rf "$work" "$sandbox"; mkdir -p "$work/chm"
source "$src/tests/lib/discard.sh"
discard_sandbox_on_success "$sandbox"
extract_chmLib "$chm" "$work/chm" >/dev/null
check "the help file holds its contents" '[ -s "$work/chm/contents.hhc" ] && [ -s "$work/chm/index.hhk" ]'

"$src/scripts/wine-run.sh" --sandbox "$sandbox" "$build/bin/help_topics.exe" 2>/dev/null | tr -d '\r' > "$work/topics.txt"
check "the program lists its six pages" '[ "$(grep -c "^page" "$work/topics.txt")" = 6 ]'
check "and its option groups" '[ "$(grep -c "^group" "$work/topics.txt")" -ge 8 ]'
check "and its options" '[ "$(grep -c "^option" "$work/topics.txt")" -ge 40 ]'

python3 - "$work/chm" "$work/topics.txt" "$src/docs/help" > "$work/result.txt" <<'PY'
import html, os, re, sys
chm, topics, sources = sys.argv[1:]
def norm(t): return " ".join(html.unescape(t).split())
def text(f): return norm(re.sub(r"<[^>]+>", " ", open(os.path.join(chm, f), encoding="utf-8", errors="replace").read()))
def title(f):
    m = re.search(r"<title>(.*?)</title>", open(os.path.join(chm, f), encoding="utf-8", errors="replace").read(), re.S | re.I)
    return norm(m.group(1)) if m else ""
hhc = open(os.path.join(chm, "contents.hhc"), encoding="utf-8", errors="replace").read()
entries = {}
for obj in re.findall(r'<OBJECT type="text/sitemap">(.*?)</OBJECT>', hhc, re.S | re.I):
    name = re.search(r'name="Name" value="([^"]*)"', obj, re.I)
    local = re.search(r'name="Local" value="([^"]*)"', obj, re.I)
    if name and local:
        entries[norm(name.group(1))] = local.group(1)
every = " ".join(text(f) for f in set(entries.values()) if os.path.exists(os.path.join(chm, f)))
for line in open(topics, encoding="utf-8"):
    kind, *rest = line.rstrip("\n").split("\t")
    caption = norm(rest[-1])
    if kind in ("page", "group"):
        f = entries.get(caption)
        if not f:
            print(f"FAIL: no topic named \"{caption}\" ({kind}) in the contents")
        elif not os.path.exists(os.path.join(chm, f)):
            print(f"FAIL: the topic of \"{caption}\" ({f}) is not in the help file")
        elif title(f) != caption:
            print(f"FAIL: the topic of \"{caption}\" ({f}) is titled \"{title(f)}\"")
        else:
            print("ok")
    elif kind == "option":
        parts = [norm(p) for p in re.split(r"\s{2,}", rest[-1]) if p.strip()]
        missing = [p for p in parts if p not in every]
        print(f"FAIL: the option \"{caption}\" ({rest[0]}) is explained nowhere" if missing else "ok")
for f in sorted(os.listdir(sources)):
    if f.endswith(".html"):
        ok = f in entries.values() and os.path.exists(os.path.join(chm, f))
        print("ok" if ok else f"FAIL: {f} is not in the contents or not in the help file")
PY
check "the topic checks ran" '[ "$(grep -c . "$work/result.txt")" -ge 60 ]'
grep '^FAIL' "$work/result.txt"
passes=$((passes + $(grep -c '^ok$' "$work/result.txt")))
fails=$((fails + $(grep -c '^FAIL' "$work/result.txt")))

echo "help: $passes passed, $fails failed"
[ $fails = 0 ]
