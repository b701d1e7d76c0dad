# SPDX-License-Identifier: GPL-3.0-or-later
# Libraries a program can take from their static archives instead.
#
# The stub runs on the machine of whoever receives a self-extracting image file,
# where nothing may be installed for it: it links dynamically only against what
# every Linux desktop has, and takes everything else from static archives. A
# program says so with the target property DRAVELON_SELF_CONTAINED. The shared
# code links each outside library through dravelon_outside_library's target,
# which hands the consuming program the shared object or, for a self-contained
# program, the static archive.

# "1" while linking a self-contained program.
set(DRAVELON_SELF_CONTAINED_GENEX "$<BOOL:$<TARGET_PROPERTY:DRAVELON_SELF_CONTAINED>>")

# dravelon_outside_library(<name> SHARED <target> STATIC <archive file name>
#                          [STATIC_DEPENDS <items>...])
# Makes the interface target dravelon::<name>. The archive is looked for where
# the compiler finds libraries; STATIC_DEPENDS are what the archive needs after
# it (other dravelon::<name> targets, or plain library names such as m).
function(dravelon_outside_library name)
  cmake_parse_arguments(ARG "" "SHARED;STATIC" "STATIC_DEPENDS" ${ARGN})
  find_library(DRAVELON_STATIC_${name} NAMES ${ARG_STATIC} NO_CACHE)
  if(NOT DRAVELON_STATIC_${name})
    message(FATAL_ERROR "The static archive ${ARG_STATIC} is missing; the stub needs it "
                        "(scripts/install-deps.sh installs the package that ships it).")
  endif()
  add_library(dravelon_static_${name} STATIC IMPORTED GLOBAL)
  set_target_properties(dravelon_static_${name} PROPERTIES IMPORTED_LOCATION "${DRAVELON_STATIC_${name}}"
                                                           INTERFACE_LINK_LIBRARIES "${ARG_STATIC_DEPENDS}")
  add_library(dravelon_outside_${name} INTERFACE)
  target_link_libraries(
    dravelon_outside_${name}
    INTERFACE "$<$<NOT:${DRAVELON_SELF_CONTAINED_GENEX}>:${ARG_SHARED}>"
              "$<${DRAVELON_SELF_CONTAINED_GENEX}:dravelon_static_${name}>")
  add_library(dravelon::${name} ALIAS dravelon_outside_${name})
endfunction()
