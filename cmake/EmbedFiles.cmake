# SPDX-License-Identifier: GPL-3.0-or-later
# Writes files as byte arrays into a C++ source, so that a program carries them
# in its executable.
#
# Run as: cmake -DOUTPUT=<file.cpp> -DHEADER=<header to include> -DFILES=<name=path|...> -P EmbedFiles.cmake
# Each name becomes a `const std::uint8_t name[]` with its file's bytes and a
# `const std::size_t nameSize`.

cmake_minimum_required(VERSION 3.25)

set(text "// Generated from the files named below; do not edit.\n#include \"${HEADER}\"\n\n")
string(REPLACE "|" ";" entries "${FILES}")
foreach(entry IN LISTS entries)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes a line.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  get_filename_component(file_name "${path}" NAME)
  string(APPEND text "// ${file_name}\nextern const std::uint8_t ${name}[] = {\n    ${bytes}\n};\n")
  string(APPEND text "extern const std::size_t ${name}Size = ${size};\n\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
