# Sourced by the scripts that make a sandbox of their own: the sandbox is deleted when the script
# ends with success, and kept for a look when it fails (or when KELVARO_KEEP_SANDBOX is set).
#
#   discard_sandbox_on_success DIR
_discard_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

discard_sandbox_on_success() {
  _discard_dir=$1
  trap '_discard_status=$?
        if [ $_discard_status = 0 ] && [ -z "${KELVARO_KEEP_SANDBOX:-}" ]; then
          "$_discard_root/scripts/sandbox.sh" discard "$_discard_dir" || true
        fi
        exit $_discard_status' EXIT
}
