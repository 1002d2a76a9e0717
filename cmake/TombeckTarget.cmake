# Sources a unity build (scripts/test) compiles alone, by file name wherever
# they live: their file-local names repeat another source's of their target.
set(TOMBECK_UNITY_ALONE
  # each accessor's Slot()
  first_person_controller.cpp third_person_controller.cpp voxel_hud.cpp voxel_player.cpp
  # the world lighting's and the bitmask mesher's helpers
  plain_lighting.cpp chunk_rim.cpp
  # scenes, outcomes, stand-in managers, folder copies, the long-mode switch
  lighting_test.cpp build_kill_test.cpp singleton_test.cpp power_cut_test.cpp kill_storm_test.cpp
  remote_config_kill_test.cpp)

# One place for the warning and sanitizer settings of every target.
function(tombeck_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
  if(TOMBECK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(EMSCRIPTEN)
    # Its clang 14 and libc++: coroutines live in std::experimental (see
    # engine/compat), and glm's half floats use a deprecated volatile form.
    target_compile_options(${target} PRIVATE -Wno-deprecated-experimental-coroutine -Wno-deprecated-volatile)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 misreads std::string copies and std::variant moves in optimised
    # builds (overlapping copies, uninitialised members): known false positives.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow -Wno-maybe-uninitialized)
  endif()
  if(CMAKE_UNITY_BUILD)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_filename_component(name ${source} NAME)
      if(name IN_LIST TOMBECK_UNITY_ALONE)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Merged, each source is an included file, and GCC's check for headers
      # giving a type of no linkage misfires on the sources' anonymous
      # namespaces and coroutine frames.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A layer library: every .cpp below DIR, public include root src/. FOLDERS
# names the folders below DIR to take instead of all of it (the platform
# layer: the code every host shares and the folder of the host built).
function(tombeck_layer target dir)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "FOLDERS")
  if(layer_FOLDERS)
    set(sources)
    foreach(folder ${layer_FOLDERS})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/${folder}/*.cpp)
      list(APPEND sources ${found})
    endforeach()
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  if(NOT sources)
    # A layer with no code yet still links, so that its dependents configure.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  tombeck_target_settings(${target})
  if(SANITIZE)
    # Dependents link the sanitizer runtime too.
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# One GoogleTest executable for a layer: every *_test.cpp below DIR, linked
# with the libraries named after it. COST N: a parallel ctest starts its cases
# before those of executables with less (the slow ones first, so that none
# ends the run alone).
function(tombeck_test target dir)
  cmake_parse_arguments(PARSE_ARGV 2 test "" "COST" "")
  if(NOT test_COST)
    set(test_COST 0)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_fixture.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  tombeck_target_settings(${target})
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    # Test bodies are not hot; unoptimised they build in about half the time.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${test_UNPARSED_ARGUMENTS})
  target_compile_definitions(${target} PRIVATE
    TOMBECK_ASSETS_DIR="${TOMBECK_ASSETS_DIR}"
    TOMBECK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOMBECK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES COST ${test_COST} ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
