# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the stub at the end of the main program, as self-extracting image files
# need it: both executables lose their debug information (kept apart in
# <file>.debug, which debuggers find through the executable's debug link), the
# sizes are checked against the limits of the stub search, and the stub is
# appended to the program. The stub's own build output stays as it is.
#
# Run as: cmake -DPROGRAM=<main program> -DSTUB=<stub> -DOBJCOPY=<objcopy> -DLIMIT=<bytes> -P AppendStub.cmake

cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${error}")
  endif()
endfunction()

# Keeps the debug information of `file` in `file`.debug and strips `file` into
# `out` (which may be `file` itself).
function(strip_with_debug_link file out)
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(name "${file}" NAME)
  run(${OBJCOPY} --only-keep-debug "${file}" "${file}.debug")
  # The link is made from the folder of the debug file, so that it names the file alone.
  execute_process(COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=${name}.debug "${file}" "${out}"
                  WORKING_DIRECTORY "${folder}" RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "stripping ${file} failed: ${error}")
  endif()
endfunction()

set(stub_stripped "${STUB}.stripped")
strip_with_debug_link("${STUB}" "${stub_stripped}")
strip_with_debug_link("${PROGRAM}" "${PROGRAM}")

file(SIZE "${PROGRAM}" program_size)
file(SIZE "${stub_stripped}" stub_size)
# The stub's header must lie inside the search window, and the stub must not be
# longer than the window.
math(EXPR header_end "${program_size} + 64")
if(header_end GREATER LIMIT)
  message(FATAL_ERROR "The main program (${program_size} bytes without its debug information) is too large: "
                      "the stub appended to it must begin within its first ${LIMIT} bytes.")
endif()
if(stub_size GREATER LIMIT)
  message(FATAL_ERROR "The stub (${stub_size} bytes without its debug information) is larger than the "
                      "${LIMIT} bytes a self-extracting image file's stub may have.")
endif()

# Appending hex-decoded bytes byte by byte is slow in CMake; cat is everywhere.
run(sh -c "cat \"$1\" >> \"$2\"" sh "${stub_stripped}" "${PROGRAM}")
file(SIZE "${PROGRAM}" total)
message(STATUS "The main program (${program_size} bytes) now carries the stub (${stub_size} bytes): ${total} bytes")
