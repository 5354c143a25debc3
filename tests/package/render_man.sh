#!/usr/bin/env bash
# Renders a manual page as man does and fails on any warning groff gives.
set -euo pipefail
page=$1
out=$(zcat -f "$page" | groff -man -ww -z -Tutf8 2>&1)
if [ -n "$out" ]; then
  echo "$out"
  exit 1
fi
# Rendered text must have the page's name section.
zcat -f "$page" | groff -man -Tutf8 -P-cbou 2>/dev/null | grep -q "^NAME" || { echo "no NAME"; exit 1; }
