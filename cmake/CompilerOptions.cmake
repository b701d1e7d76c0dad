# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings and sanitizers for every target of the tree.

add_compile_options(-Wall -Wextra -Wpedantic)
if(DRAVELON_WERROR)
  add_compile_options(-Werror)
endif()

if(DRAVELON_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
