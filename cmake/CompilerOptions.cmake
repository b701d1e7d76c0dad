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

# The fuzz targets: every library gets libFuzzer's coverage instrumentation and
# the same sanitizers; only the fuzz programs link libFuzzer's main.
if(DRAVELON_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DRAVELON_FUZZ needs clang (use the fuzz preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  # The customary switch for checks a fuzzer cannot pass (checksums it cannot
  # see being computed inside a library).
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
  add_link_options(-fsanitize=address,undefined)
endif()
