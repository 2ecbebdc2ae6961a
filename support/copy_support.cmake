# Copies the authored support files beside the executable. The main INI file is
# copied only when missing: it holds the user's settings once the program ran.
if(EXISTS "${SRC}/Support Files")
  file(COPY "${SRC}/Support Files" DESTINATION "${DST}")
endif()
if(NOT EXISTS "${DST}/KRVNWIN.Ini")
  file(COPY "${SRC}/KRVNWIN.Ini" DESTINATION "${DST}")
endif()
