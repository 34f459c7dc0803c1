# Seeding a sandbox prefix for the end-to-end tests and the demo (sourced; needs WINEPREFIX from
# `scripts/sandbox.sh env`, and `wine` for the registry helpers). The options come from the option
# table, src/run/Options.def, that the program itself is built from.
#
#   kelvaro_options FILE [OPTION...]      the options file as the window stores it (the file that
#                                         kelvaro_options_file names): every cleaner option off
#                                         (the table's Cleaner rows), every other option at its
#                                         default; an OPTION is a check box's key, checked
#                                         ("chkClearCookies"), or a stored key and its value
#                                         ("radioOnceMinutes_Checked=True", "editCleanMinutes_Value=45";
#                                         a radio button checked so unchecks the others of its group)
#   kelvaro_list FILE KEY [PATH...]       appends a list option (FilesToErase, DirectoriesToErase,
#                                         NeverRemove) to that file
#   kelvaro_shred_list FILE [files|dirs] PATH...   appends a File Shredder list to that file
#   kelvaro_option_rows                   the table's options, one a line: KIND KEY PROPERTY DEFAULT FLAGS GROUP
#                                         (check, radio, slider, number or list; "Checked" ...;
#                                         True/False or a number, - for a list; "SelectAll|Cleaner", 0)
#   kelvaro_options_file                  prints the options file's host path (%AppData%\Kelvaro\Kelvaro.ini)
#   kelvaro_user                          prints the prefix's Windows user name
#   kelvaro_reg ARGS...                   `reg ARGS` inside the prefix, quietly
#   KELVARO_CLEANER_OPTIONS               the keys of the cleaner options (a kind of trace, a browser)

KELVARO_OPTION_TABLE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/src/run/Options.def

kelvaro_option_rows() {
  awk '
    match($0, /^KELVARO_(CHECK|RADIO|SLIDER|NUMBER|LIST)\(/) {
      kind = tolower(substr($0, 9, RLENGTH - 9))
      n = split(substr($0, RLENGTH + 1), f, /, */)
      property = kind == "slider" ? "Position" : kind == "number" ? "Value" : kind == "list" ? "Items" : "Checked"
      value = kind == "list" ? "-" : f[4] == "true" ? "True" : f[4] == "false" ? "False" : f[4]
      flags = kind == "check" ? f[5] : "0"
      gsub(/ /, "", flags)
      print kind, f[1], property, value, flags, f[2]
    }' "$KELVARO_OPTION_TABLE"
}

mapfile -t KELVARO_CLEANER_OPTIONS < <(kelvaro_option_rows | awk '$1 == "check" && $5 ~ /(^|[|])Cleaner($|[|])/ { print $2 }')

kelvaro_options() {
  local file=$1; shift
  mkdir -p "$(dirname "$file")"
  kelvaro_option_rows | KELVARO_SEED_OPTIONS=$(printf '%s\n' "$@") awk '
    { kind[NR] = $1; key[NR] = $2; property[NR] = $3; value[NR] = $4; flags[NR] = $5; group[NR] = $6 }
    END {
      n = split(ENVIRON["KELVARO_SEED_OPTIONS"], options, "\n")
      for (i = 1; i <= n; i++) {
        o = options[i]
        if (o == "")
          continue
        found = 0
        for (r = 1; r <= NR; r++) {
          stored = key[r] "_" property[r] "="
          if ((o !~ /=/ && kind[r] == "check" && key[r] == o) || (o ~ /=/ && index(o, stored) == 1)) {
            set[r] = o ~ /=/ ? substr(o, length(stored) + 1) : "True"
            found = 1
          }
        }
        # An option the table does not have is a mistake of the caller, not one to leave out.
        if (!found) {
          print "kelvaro_options: no option \"" o "\" in the option table" | "cat 1>&2"
          exit 1
        }
      }
      # A radio button set checked unchecks the others of its group.
      for (r in set)
        if (kind[r] == "radio" && set[r] == "True")
          chosen[group[r]] = 1
      printf "[Settings]\r\n"
      for (r = 1; r <= NR; r++) {
        if (kind[r] == "list")
          continue
        v = value[r]
        if (flags[r] ~ /(^|[|])Cleaner($|[|])/ || (kind[r] == "radio" && group[r] in chosen))
          v = "False"
        if (r in set)
          v = set[r]
        printf "%s_%s=%s\r\n", key[r], property[r], v
      }
    }' > "$file"
}

kelvaro_list() {
  local file=$1 key=$2 i=0 p; shift 2
  kelvaro_option_rows | awk -v k="$key" '$1 == "list" && $2 == k { found = 1 } END { exit !found }' ||
    { echo "kelvaro_list: no list \"$key\" in $KELVARO_OPTION_TABLE" >&2; return 1; }
  {
    printf '[Settings.%s_Items]\r\nCount=%d\r\n' "$key" $#
    for p in "$@"; do printf 'Item%d=%s\r\n' $i "$p"; i=$((i+1)); done
  } >> "$file"
}

kelvaro_shred_list() {
  local file=$1 kind=$2; shift 2
  if [ "$kind" = dirs ]; then kelvaro_list "$file" DirectoriesToErase "$@"; else kelvaro_list "$file" FilesToErase "$@"; fi
}

KELVARO_WINE=${KELVARO_WINE:-/usr/lib/wine/wine64}
[ -x "$KELVARO_WINE" ] || KELVARO_WINE=$(command -v wine64 || echo wine64)

kelvaro_user() {
  ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -1
}

kelvaro_options_file() {
  echo "$WINEPREFIX/drive_c/users/$(kelvaro_user)/AppData/Roaming/Kelvaro/Kelvaro.ini"
}

kelvaro_reg() {
  "$KELVARO_WINE" reg "$@" >/dev/null 2>&1
}
