# Fails, naming file and line, when a folder of src/ includes a header of a
# higher layer. Run as: cmake -DSRC=<path of src> -P check_layering.cmake
#
# Layers, lowest first: platform; core; geometry; the drawing store
# (database, layers_symbols, text), whose folders may include each other.
# Every other folder lies above these and may include any of them. Of text,
# only the fonts (text/fonts, text/single, text/truetype) are part of the
# drawing store; its other folders (commands, runs, dialogs) lie above.
set(rank_platform 0)
set(rank_core 1)
set(rank_geometry 2)
set(rank_database 3)
set(rank_layers_symbols 3)
set(rank_text 3)
set(rank_top 4)

if(NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "check_layering: SRC must name the src folder")
endif()

file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp" "${SRC}/*.inc")
list(SORT sources)
set(faults 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" from "${source}")
  if(source MATCHES "^text/" AND NOT source MATCHES "^text/(fonts|single|truetype)/")
    set(from top)
  endif()
  if(NOT DEFINED rank_${from})
    continue()  # the top layer includes what it likes
  endif()
  file(STRINGS "${SRC}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_0-9]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_0-9]+)/.*" "\\1" to "${line}")
    if(NOT IS_DIRECTORY "${SRC}/${to}")
      continue()
    endif()
    set(to_rank ${rank_top})
    if(DEFINED rank_${to})
      set(to_rank ${rank_${to}})
    endif()
    if(line MATCHES "\"text/" AND NOT line MATCHES "\"text/(fonts|single|truetype)/")
      set(to_rank ${rank_top})
    endif()
    if(to_rank GREATER rank_${from})
      # Only a fault needs its line number: count the lines before it.
      file(READ "${SRC}/${source}" text)
      string(FIND "${text}" "${line}" at)
      string(SUBSTRING "${text}" 0 ${at} before)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks number)
      math(EXPR number "${number} + 1")
      message("src/${source}:${number}: ${from} includes ${to}, a higher layer: ${line}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) reach a higher layer")
endif()
