# Fails, naming file and line, when a source of src/ or plugins/ includes a
# header of a higher floor, lies in a folder that has no floor, or includes a
# header of the operating system (unistd.h, fcntl.h, dlfcn.h, sys/...)
# outside platform.
# Run as: cmake -DROOT=<project root> -P check_layering.cmake
# (-DSRC=<path of src> is still taken: the project root is its parent.)
#
# Every floor is one folder at the top of src/ (the plug-ins are the folder
# plugins/ beside it); whatever lies below a top folder stands on its floor.
# A source may include headers of its own floor and of the floors below. A
# call up goes through a seam, never through an include: the interfaces of
# database/upcalls.h (for the font cache beneath the record store
# fonts/font_upcalls.h), and for the command machine's windows
# commands/status_displays.h and commands/shell_services.h, for the display
# list's owner display/display_list_port.h. Four take a handler from above
# in their own header: the 3D views' multi-view key
# (views3d/global_keys.h), the exchange services' built-in formats
# (files/exchange_services.h), a dimension's pieces handed to the sink of
# the export or shade run that regenerates it (text/dimensions/dim_regen.h),
# and the configuration's Toolbars page, the main window's live toolbars
# (dialogs/config/toolbars_page.h).
#
# Floors, lowest first:
#   platform        our small layers in place of the operating system's
#   core            messages, strings, settings, the drawing-state records
#   geometry        points, vectors, curves, intersections
#   the store, in four floors:
#     fonts         the font cache, the vector and TrueType fonts the entity
#                   reader and writer resolve and measure texts with
#     database      the record store: the address space, entities, layers,
#                   the symbol table, stored texts, undo
#     layers_symbols  what is built on the records: layer sets and files,
#                   symbol files, templates, the symbol browser
#     style_tables  the line-type, fill and colour tables an entity is
#                   drawn by
#   display         drawing entities to a surface, the display list
#   commands        the command machine: states, requests, input, selection,
#                   menus as data
#   controls        the shared controls and dialogs that many subsystems
#                   open, and the placing of forms on their screen
#   the subsystems of commands and windows, one floor each, each above those
#                   it uses
#   dialogs         the dialogs that belong to no one subsystem
#   shell           the main window, drawing windows, the menus that open
#                   everything
#   plugins         the modules the program loads
#   app             the executable's start-up
cmake_policy(VERSION 3.25)

set(floors
  platform core geometry fonts database layers_symbols style_tables display
  commands controls styles architecture text edit2d processing3d views3d
  draw2d files plotting exchange attributes o2c shading macro dialogs shell
  plugins app)

if(NOT DEFINED ROOT AND DEFINED SRC)
  get_filename_component(ROOT "${SRC}/.." ABSOLUTE)
endif()
if(NOT IS_DIRECTORY "${ROOT}/src")
  message(FATAL_ERROR "check_layering: ROOT must name the project's root")
endif()

set(rank 0)
foreach(folder IN LISTS floors)
  set(floor_of_${folder} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()
# A path's floor is its top folder's; empty when that folder has none.
function(floor_of path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  if(DEFINED floor_of_${top})
    set(${out} "${floor_of_${top}}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Only a fault needs its line number: count the lines before it.
function(line_number_of path line out)
  file(READ "${path}" text)
  string(FIND "${text}" "${line}" at)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks number)
  math(EXPR number "${number} + 1")
  set(${out} ${number} PARENT_SCOPE)
endfunction()

set(system_header "^[ \t]*#[ \t]*include[ \t]*<(unistd|fcntl|dlfcn|pwd|grp|dirent|poll|termios|sys/[a-z_]+)\\.h>")
set(faults 0)
foreach(top IN ITEMS src plugins)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}/${top}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp" "${ROOT}/${top}/*.inc")
  list(SORT sources)
  foreach(source IN LISTS sources)
    if(top STREQUAL "src")
      set(unit "${source}")
    else()
      set(unit "plugins/${source}")
    endif()
    if(source MATCHES "^CMakeLists")
      continue()
    endif()
    floor_of("${unit}" from)
    if(from STREQUAL "")
      get_filename_component(folder "${unit}" DIRECTORY)
      message("${top}/${source}: the folder ${folder} has no floor")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    # The operating system is called from platform only, behind interfaces
    # named for the service.
    if(NOT unit MATCHES "^platform/")
      file(STRINGS "${ROOT}/${top}/${source}" system_includes REGEX "${system_header}")
      foreach(line IN LISTS system_includes)
        string(REGEX REPLACE ".*<([^>]+)>.*" "\\1" header "${line}")
        line_number_of("${ROOT}/${top}/${source}" "${line}" number)
        message("${top}/${source}:${number}: includes <${header}>, a header of the operating system, outside platform")
        math(EXPR faults "${faults} + 1")
      endforeach()
    endif()
    file(STRINGS "${ROOT}/${top}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_0-9]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" to_folder "${header}")
      if(NOT IS_DIRECTORY "${ROOT}/src/${to_folder}")
        continue()  # a plug-in's own header or an outside library's
      endif()
      floor_of("${header}" to)
      if(to STREQUAL "" OR NOT to GREATER from)
        continue()
      endif()
      line_number_of("${ROOT}/${top}/${source}" "${line}" number)
      message("${top}/${source}:${number}: includes ${header}, which stands on a higher floor")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) reach a higher floor or lie outside every floor, or call the operating system outside platform")
endif()
