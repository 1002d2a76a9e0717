# The browser build's program: tombeck.js, tombeck.wasm and tombeck.data (the
# assets and the interface font), served with web/ (the page, its manifest,
# service worker and icons) by scripts/run --web.
add_executable(tombeck ${PROJECT_SOURCE_DIR}/src/app/web/web_main.cpp)
tombeck_target_settings(tombeck)
target_link_libraries(tombeck PRIVATE app)
set(TOMBECK_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${TOMBECK_WEB_FONT})
  message(FATAL_ERROR "the browser build needs ${TOMBECK_WEB_FONT} (scripts/deps.sh installs fonts-dejavu-core)")
endif()
# The page carries the Latin part of the font only (a fifteenth of it), cut at
# build time; scripts/web_font.py stops the build if a text of the game needs more.
find_program(TOMBECK_PYFTSUBSET pyftsubset)
if(NOT TOMBECK_PYFTSUBSET)
  message(FATAL_ERROR "the browser build needs pyftsubset (scripts/web installs fonttools)")
endif()
set(TOMBECK_WEB_FONT_CUT ${CMAKE_CURRENT_BINARY_DIR}/fonts/DejaVuSans.ttf)
file(GLOB_RECURSE TOMBECK_WEB_TEXTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/assets/*)
add_custom_command(
  OUTPUT ${TOMBECK_WEB_FONT_CUT}
  COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/web_font.py ${TOMBECK_WEB_FONT} ${TOMBECK_WEB_FONT_CUT} ${PROJECT_SOURCE_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/web_font.py ${TOMBECK_WEB_FONT} ${TOMBECK_WEB_TEXTS}
  COMMENT "Cutting the browser's font to its Latin part")
add_custom_target(tombeck_web_font DEPENDS ${TOMBECK_WEB_FONT_CUT})
add_dependencies(tombeck tombeck_web_font)
set(TOMBECK_WEB_PRE ${PROJECT_SOURCE_DIR}/src/platform/web/tombeck_pre.js)
target_link_options(tombeck PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # The frame loop and the script runner wait for the next animation frame
  # in the middle of C++ code.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--pre-js ${TOMBECK_WEB_PRE}"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  # The automation scripts come with ?script=, never from the data file.
  "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/assets/scripts"
  "SHELL:--preload-file ${TOMBECK_WEB_FONT_CUT}@/fonts/DejaVuSans.ttf")
set_property(TARGET tombeck APPEND PROPERTY LINK_DEPENDS ${TOMBECK_WEB_PRE} ${TOMBECK_WEB_FONT_CUT})
