# Copies the authored support files beside the executable. The main INI file is
# copied only when missing: it holds the user's settings once the program ran.
if(EXISTS "${SRC}/Support Files")
  file(COPY "${SRC}/Support Files" DESTINATION "${DST}")
endif()
# The SketchUp plug-ins' folder: their message files beside the libraries.
if(EXISTS "${SRC}/SketchUp")
  file(COPY "${SRC}/SketchUp" DESTINATION "${DST}")
endif()
# The sun-shading plug-in's support files, beside its module.
if(EXISTS "${SRC}/Lumbrix")
  file(COPY "${SRC}/Lumbrix" DESTINATION "${DST}")
endif()
# The material library: the program's "Materials" folder, where the default
# materials (the viewers' ground planes among them) are looked up.
if(EXISTS "${SRC}/Materials")
  file(COPY "${SRC}/Materials" DESTINATION "${DST}")
endif()
if(NOT EXISTS "${DST}/KRVNWIN.Ini")
  file(COPY "${SRC}/KRVNWIN.Ini" DESTINATION "${DST}")
endif()
# The shipped settings once more, untouched: a damaged INI file is set aside
# at start-up and this copy takes its place.
file(COPY_FILE "${SRC}/KRVNWIN.Ini" "${DST}/Support Files/Program Defaults/KRVNWIN.Ini")
# The program's own vector font, with the acknowledgement its source data asks
# to travel with it.
file(MAKE_DIRECTORY "${DST}/Fonts")
file(COPY "${SRC}/fonts/romans.shx" DESTINATION "${DST}/Fonts")
file(COPY_FILE "${SRC}/fonts/README.txt" "${DST}/Fonts/Hershey fonts.txt")
