# The browser build's view of the header-only libraries: glm, nlohmann/json
# and stb from the system, through a folder that holds only them, so no other
# host header can shadow the browser's C library.
set(TOMBECK_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${TOMBECK_WEB_INCLUDE})
foreach(lib glm nlohmann stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "the browser build needs /usr/include/${lib} (scripts/deps.sh installs it)")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${TOMBECK_WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()
add_library(tombeck_web_headers INTERFACE)
target_include_directories(tombeck_web_headers SYSTEM INTERFACE ${TOMBECK_WEB_INCLUDE})
add_library(glm::glm ALIAS tombeck_web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS tombeck_web_headers)

# The game reports bad input and storage failures by exceptions: catch them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
