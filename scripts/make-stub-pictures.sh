#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the stub's two built-in pictures with ImageMagick: the welcome page's
# (164 x 296) and the about box's (200 x 119). Their PNG files are kept in
# resources/skerrow; run this after changing the drawing and commit the result.
set -euo pipefail
out="$(dirname "$0")/../resources/skerrow"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
strip=(-depth 8 -strip -define png:exclude-chunks=date,time)

# A USB stick seen from above, its plug at the top: metal plug, blue body, label.
welcome_stick=(
  -stroke '#e8eef5' -strokewidth 2 -fill '#c9d3df' -draw 'roundrectangle 67,62 97,86 3,3'
  -stroke '#9cc1f5' -strokewidth 2 -fill '#2f6fd0' -draw 'roundrectangle 56,84 108,184 10,10'
  -stroke none -fill '#9cc1f5' -draw 'roundrectangle 70,110 94,150 4,4'
  -fill '#0b2447' -draw 'rectangle 73,68 78,74' -draw 'rectangle 86,68 91,74'
)
convert -size 164x296 gradient:'#2d6ab8'-'#0b2447' \
  -stroke none -fill '#ffffff18' -draw 'circle 150,40 150,170' \
  -fill '#ffffff10' -draw 'circle 0,300 0,160' \
  "${welcome_stick[@]}" \
  -stroke none -fill white -font "$font" -pointsize 17 -gravity south -annotate +0+44 Skerrow \
  -fill '#c9d8ee' -pointsize 10 -annotate +0+28 'disk image wizard' \
  "${strip[@]}" "$out/welcome.png"

about_stick=(
  -stroke '#e8eef5' -strokewidth 2 -fill '#c9d3df' -draw 'roundrectangle 32,20 52,36 3,3'
  -stroke '#9cc1f5' -strokewidth 2 -fill '#2f6fd0' -draw 'roundrectangle 24,35 60,100 8,8'
  -stroke none -fill '#9cc1f5' -draw 'roundrectangle 34,52 50,78 3,3'
)
convert -size 119x200 gradient:'#2d6ab8'-'#0b2447' -rotate -90 \
  -stroke none -fill '#ffffff14' -draw 'circle 190,10 190,90' \
  "${about_stick[@]}" \
  -stroke none -fill white -font "$font" -pointsize 18 -gravity west -annotate +76-8 Skerrow \
  -fill '#c9d8ee' -pointsize 9 -annotate +77+12 'writes disk images' \
  "${strip[@]}" "$out/about.png"

identify "$out/welcome.png" "$out/about.png"
