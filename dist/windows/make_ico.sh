#!/usr/bin/env bash
# Wraps the desktop icon (dist/zyn.png, 256 x 256) into dist/windows/zyn.ico:
# an icon file whose one image is that PNG, as Windows Vista and later read
# it. The install test checks that the two still hold the same picture.
#
#   dist/windows/make_ico.sh
set -euo pipefail
cd "$(dirname "$0")"
png=../zyn.png
size=$(stat -c %s "$png")
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
{
  le16 0; le16 1; le16 1                  # reserved, type 1 (icon), one image
  printf '\x00\x00\x00\x00'               # 256 x 256 (0 means 256), no palette
  le16 1; le16 32                         # one plane, 32 bits a pixel
  le32 "$size"; le32 22                   # the PNG's size, and where it starts
  cat "$png"
} > zyn.ico
