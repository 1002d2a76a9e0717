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
  "SHELL:--preload-file ${TOMBECK_WEB_FONT}@/fonts/DejaVuSans.ttf")
set_property(TARGET tombeck APPEND PROPERTY LINK_DEPENDS ${TOMBECK_WEB_PRE})
