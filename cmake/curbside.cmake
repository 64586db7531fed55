# curbside_module(<name> DIR <dirs>... [RECURSE] [EXCLUDE <regex>] [DEPS <libs>...] [EXTERNAL <libs>...])
# A static library of every .cpp in the folders <dirs> (and their subfolders with RECURSE) but those
# whose path matches EXCLUDE (the other host's files). Its component types are registered by its
# RegisterTypes(), which the programs call.
function(curbside_module name)
  cmake_parse_arguments(ARG "RECURSE" "EXCLUDE" "DIR;DEPS;EXTERNAL" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIR)
    if(ARG_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    else()
      file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    endif()
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_EXTERNAL})
endfunction()

# curbside_tests(<name> DIR <dir> DEPS <modules>...): one GoogleTest executable per test folder.
# Its main registers the engine's component types, and the game's when it links the game.
function(curbside_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(EMSCRIPTEN AND CURBSIDE_NATIVE_ONLY_TESTS)
    list(FILTER sources EXCLUDE REGEX "${CURBSIDE_NATIVE_ONLY_TESTS}")
  endif()
  if(NOT sources)
    return()  # every test of the folder is native-only
  endif()
  add_executable(${name} ${sources} "${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_DEPS MATCHES "^curbside_(engine|engine_net|platform)$")
    target_compile_definitions(${name} PRIVATE CURBSIDE_WITH_GAME)
  endif()
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE CURBSIDE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
  if(EMSCRIPTEN)
    # Under node, on the real file system (the fixtures and assets in the source tree), one
    # CTest test per executable: listing the cases would start node once more per build.
    target_link_options(${name} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
    # The tests' own code unoptimised and their links without wasm-opt: that halves the browser
    # build's time, and the code under test is the site's (-O2).
    target_compile_options(${name} PRIVATE -O0)
    target_link_options(${name} PRIVATE -O1)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
