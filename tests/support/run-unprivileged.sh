#!/usr/bin/env bash
# Runs the given GoogleTest program with a filter as an unprivileged user. Tests of
# read-only files and folders mean nothing for the super-user (permission bits do not bind
# root), so under root the program is copied to a temporary folder everyone can read and
# run there as "nobody"; otherwise it runs as it is.
set -euo pipefail
program="$1"
filter="$2"
if [ "$(id -u)" -ne 0 ]; then
  exec "$program" --gtest_filter="$filter"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$program" "$work/"
chmod 755 "$work/$(basename "$program")"
cd "$work"
export HOME="$work" TMPDIR=/tmp
setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$work/$(basename "$program")" --gtest_filter="$filter"
