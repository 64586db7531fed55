# The browser build's game and its static site in <build>/site: the page, the game's .js and
# .wasm, the content package, the remote configuration served beside the page, the web app
# manifest, its icons and the service worker that keeps the site for offline play.
set(site_dir "${CMAKE_BINARY_DIR}/site")
set(site_src "${PROJECT_SOURCE_DIR}/src/app/web/site")
file(GLOB_RECURSE site_assets CONFIGURE_DEPENDS "${CURBSIDE_ASSETS_DIR}/*")

add_executable(curbside "${PROJECT_SOURCE_DIR}/src/app/web/web_main.cpp")
curbside_warnings(curbside)
target_link_libraries(curbside PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,curbside_app>")
set_target_properties(curbside PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${site_dir}" SUFFIX ".js")
target_link_options(curbside PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -lidbfs.js
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sINITIAL_MEMORY=64MB
  "--preload-file=${CURBSIDE_ASSETS_DIR}@/assets")
set_property(TARGET curbside APPEND PROPERTY LINK_DEPENDS ${site_assets})

set(site_files index.html manifest.webmanifest)
set(site_outputs)
foreach(f IN LISTS site_files)
  add_custom_command(OUTPUT "${site_dir}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${site_src}/${f}" "${site_dir}/${f}"
    DEPENDS "${site_src}/${f}")
  list(APPEND site_outputs "${site_dir}/${f}")
endforeach()
add_custom_command(OUTPUT "${site_dir}/remote_config.json"
  COMMAND ${CMAKE_COMMAND} -E copy "${CURBSIDE_ASSETS_DIR}/RemoteConfig/remote_config.json"
          "${site_dir}/remote_config.json"
  DEPENDS "${CURBSIDE_ASSETS_DIR}/RemoteConfig/remote_config.json")
list(APPEND site_outputs "${site_dir}/remote_config.json")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT "${site_dir}/icon-192.png" "${site_dir}/icon-512.png"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/make_web_icons.py" "${site_dir}"
  DEPENDS "${PROJECT_SOURCE_DIR}/tools/make_web_icons.py")
list(APPEND site_outputs "${site_dir}/icon-192.png" "${site_dir}/icon-512.png")
# The service worker names its cache after the site's contents, so a new build replaces the
# copy that players keep.
add_custom_command(OUTPUT "${site_dir}/sw.js"
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${site_dir} -DTEMPLATE=${site_src}/sw.js
          -P "${PROJECT_SOURCE_DIR}/cmake/service_worker.cmake"
  DEPENDS curbside "${site_src}/sw.js" "${PROJECT_SOURCE_DIR}/cmake/service_worker.cmake"
          ${site_outputs})
add_custom_target(site ALL DEPENDS "${site_dir}/sw.js" ${site_outputs})

# The level frames of bench/gameplay_bench.cpp under node, on a stand-in for the part of Google
# Benchmark's interface it uses, to compare with the native bench (bench/web_bench.mjs; built on
# request only).
add_executable(bench_gameplay_wasm EXCLUDE_FROM_ALL "${PROJECT_SOURCE_DIR}/bench/gameplay_bench.cpp"
               "${PROJECT_SOURCE_DIR}/bench/support/bench_main.cpp")
target_include_directories(bench_gameplay_wasm PRIVATE "${PROJECT_SOURCE_DIR}/bench/support/wasm")
target_compile_definitions(bench_gameplay_wasm PRIVATE CURBSIDE_WITH_GAME)
target_link_libraries(bench_gameplay_wasm PRIVATE curbside_game)
target_link_options(bench_gameplay_wasm PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
