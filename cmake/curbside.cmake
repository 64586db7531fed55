# curbside_warnings(<target>): the warnings our own code is held to, as errors with
# CURBSIDE_WERROR (the ci preset). Only our targets get them: the libraries we use come in as
# system headers (imported targets, or the browser build's own include folder and GoogleTest),
# so their warnings do not count.
function(curbside_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast -Wnon-virtual-dtor
    -Woverloaded-virtual)
  if(CURBSIDE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# curbside_module(<name> SOURCES <files>... [DEPS <libs>...] [EXTERNAL <libs>...])
# A static library of the listed sources (paths from the calling folder). Its component types are
# registered by its RegisterTypes(), which the programs call.
function(curbside_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;EXTERNAL" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  curbside_warnings(${name})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_EXTERNAL})
endfunction()

# curbside_tests(<name> DIR <dir> SOURCES <files>... DEPS <modules>...): one GoogleTest executable
# per test folder, of the listed files in <dir>. Its main registers the engine's component types,
# and the game's when it links the game. A test file of the folder that is not listed stops the
# configuration, since it would otherwise never run.
function(curbside_tests name)
  cmake_parse_arguments(ARG "" "DIR" "SOURCES;DEPS" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/" OUTPUT_VARIABLE sources)
  file(GLOB present "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp")
  list(REMOVE_ITEM present ${sources})
  if(present)
    message(FATAL_ERROR "${name}: ${present} not listed in its SOURCES")
  endif()
  if(EMSCRIPTEN AND CURBSIDE_NATIVE_ONLY_TESTS)
    list(FILTER sources EXCLUDE REGEX "${CURBSIDE_NATIVE_ONLY_TESTS}")
  endif()
  if(NOT sources)
    return()  # every test of the folder is native-only
  endif()
  add_executable(${name} ${sources} "${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp")
  curbside_warnings(${name})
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
