# Installs the build into an emptied PREFIX and checks what a desktop gets: the binary, its scene
# files, the desktop entry and its icon; the installed game prints its version and starts on the
# installed scene files.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

foreach(f bin/hoofbeat share/hoofbeat/assets/scenes/horse_scene.json share/hoofbeat/assets/scenes/main_menu.json
          share/applications/hoofbeat.desktop share/icons/hicolor/256x256/apps/hoofbeat.png)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${PREFIX}/${f}")
  endif()
endforeach()

file(READ ${PREFIX}/share/icons/hicolor/256x256/apps/hoofbeat.png png LIMIT 24 HEX)
# The PNG signature, then the header chunk with a width and height of 256.
if(NOT png MATCHES "^89504e470d0a1a0a0000000d4948445200000100")
  message(FATAL_ERROR "the icon is not a 256 x 256 PNG: ${png}")
endif()

file(STRINGS ${PREFIX}/share/applications/hoofbeat.desktop entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Hoofbeat" "Exec=\"${PREFIX}/bin/hoofbeat\"" "Icon=hoofbeat"
             "Categories=Game;Simulation;")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry has no line ${line}:\n${entry}")
  endif()
endforeach()

execute_process(COMMAND ${PREFIX}/bin/hoofbeat --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "hoofbeat ${VERSION}\n")
  message(FATAL_ERROR "hoofbeat --version: exit ${rc}, printed \"${out}\" ${err}")
endif()

# Started from elsewhere, the installed game reads the installed scene files.
execute_process(COMMAND ${PREFIX}/bin/hoofbeat --headless --fast --frames 5 --data-dir ${PREFIX}/data
  WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}):\n${out}\n${err}")
endif()
string(FIND "${err}" "scenes from ${PREFIX}/share/hoofbeat/assets" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed game did not read its installed scene files:\n${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
