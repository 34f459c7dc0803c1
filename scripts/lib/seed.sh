# Seeding a sandbox prefix for the end-to-end tests and the demo (sourced; needs WINEPREFIX from
# `scripts/sandbox.sh env`, and `wine` for the registry helpers).
#
#   kelvaro_options FILE [OPTION...]      the options file as the window stores it (the file that
#                                         kelvaro_options_file names): every cleaner option off but
#                                         the OPTIONs named (chk... names)
#   kelvaro_options_file                  prints the options file's host path (%AppData%\Kelvaro\Kelvaro.ini)
#   kelvaro_shred_list FILE [files|dirs] PATH...   appends a File Shredder list to that file
#   kelvaro_user                          prints the prefix's Windows user name
#   kelvaro_reg ARGS...                   `reg ARGS` inside the prefix, quietly

# Every option of the Settings page that makes a cleanup remove something, and the clean hotkey.
KELVARO_CLEANER_OPTIONS=(
  chkClearAutoCompleteForms chkClearAutoCompletePasswords chkClearBrowserHistory chkClearClipboard
  chkClearCookies chkClearFindHistory chkClearHiddenIndexDat chkClearOutlookHistory chkClearRecentDocuments
  chkClearRecycleBin chkClearRunHistory chkClearTempFiles chkClearTemporaryInternetFiles chkClearTypedURLs
  chkClearVisitedURLs chkCleanMySystem chkClearICQ chkClearTrillian chkClearYM chkClearWindowsLive
  chkClearAIM chkIE chkNetscape chkOpera chkAOL chkFirefox chkClearDateTimeStamp chkClearScanDiskTemp
  chkClearScanDiskFragments chkClearSystemSwap chkClearRegistryBackups chkClearThumbnails
  chkClearTemporaryBackups)

KELVARO_WINE=${KELVARO_WINE:-/usr/lib/wine/wine64}
[ -x "$KELVARO_WINE" ] || KELVARO_WINE=$(command -v wine64 || echo wine64)

kelvaro_options() {
  local file=$1 k o value; shift
  mkdir -p "$(dirname "$file")"
  {
    printf '[Settings]\r\n'
    for k in "${KELVARO_CLEANER_OPTIONS[@]}"; do
      value=False
      for o in "$@"; do [ "$o" = "$k" ] && value=True; done
      printf '%s_Checked=%s\r\n' "$k" "$value"
    done
    printf 'radioNormalDelete_Checked=True\r\nradioSecureErase_Checked=False\r\n'
  } > "$file"
}

kelvaro_shred_list() {
  local file=$1 kind=$2 i=0 p; shift 2
  local section=Settings.FilesToErase_Items
  [ "$kind" = dirs ] && section=Settings.DirectoriesToErase_Items
  {
    printf '[%s]\r\nCount=%d\r\n' "$section" $#
    for p in "$@"; do printf 'Item%d=%s\r\n' $i "$p"; i=$((i+1)); done
  } >> "$file"
}

kelvaro_user() {
  ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -1
}

kelvaro_options_file() {
  echo "$WINEPREFIX/drive_c/users/$(kelvaro_user)/AppData/Roaming/Kelvaro/Kelvaro.ini"
}

kelvaro_reg() {
  "$KELVARO_WINE" reg "$@" >/dev/null 2>&1
}
