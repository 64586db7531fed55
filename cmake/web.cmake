# The browser build, configured through emcmake (Debian's emscripten). Its compiler finds no
# system packages, and a search root at the system prefix would mix the host's headers into the
# compile, so the header-only libraries come from a folder of their own.
set(web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_include}")
foreach(dir glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${web_include}/${dir}" SYMBOLIC)
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${web_include}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${web_include}")
# No threads in the page: a plain static server gives no cross-origin isolation.
add_library(Threads::Threads INTERFACE IMPORTED)

# Our modules link whole (CMake knows no WHOLE_ARCHIVE for emscripten; wasm-ld has the flags).
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Every hook and callback catches what it throws; without these flags a throw aborts the page.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# HTTP through the browser's fetch, without its cache in IndexedDB: there a request closed in
# flight could later run from freed memory.
add_link_options(-sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0)

# The unit tests run under node; node 20 runs them only without its own fetch (and refuses the
# threads option that emcmake passes).
find_program(CURBSIDE_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CURBSIDE_NODE};--no-experimental-fetch" CACHE STRING "" FORCE)

# GoogleTest from Debian's sources, built by em++ like the code it tests.
if(CURBSIDE_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gmock gtest_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
  # Tests that need a local HTTP server (a thread of the test), fork or libpng stay native-only.
  set(CURBSIDE_NATIVE_ONLY_TESTS
      "/engine/net/(http|picture)_test\\.cpp$|/engine/prefs_store_test\\.cpp$|/cross_promotion_(loading|display|scene)_test\\.cpp$|/remote_config_(manager|client)_test\\.cpp$")
endif()

# The objects serve both the unit tests and the site: compiled at -O2 once; only the site's link
# optimises further (a test's link stays quick).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
