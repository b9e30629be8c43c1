# Sourced by the install checks: a scratch folder, removed on exit, and `fail MESSAGE`.
scratch=$(mktemp -d /tmp/bellfire-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
