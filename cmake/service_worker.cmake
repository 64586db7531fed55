# cmake -DSITE_DIR=<site> -DTEMPLATE=<sw.js> -P service_worker.cmake
# Writes <site>/sw.js from its template: @FILES@ becomes the list of the site's files and
# @VERSION@ a digest of them all.
file(GLOB files RELATIVE "${SITE_DIR}" "${SITE_DIR}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(digests "")
set(names "")
foreach(f IN LISTS files)
  file(SHA256 "${SITE_DIR}/${f}" d)
  string(APPEND digests "${f}:${d}\n")
  string(APPEND names "  './${f}',\n")
endforeach()
string(SHA256 VERSION "${digests}")
string(SUBSTRING "${VERSION}" 0 16 VERSION)
set(FILES "${names}")
configure_file("${TEMPLATE}" "${SITE_DIR}/sw.js" @ONLY)
