# Lays the site out in KIBU_SITE_DIR from the linked program (cmake -P, run by
# WebSite.cmake after each link). What may be cached for good gets a name
# with its content's hash; index.html, manifest.webmanifest and sw.js keep
# their names and name the hashed files. Every text file and the WebAssembly
# get a brotli and a gzip copy beside them, for servers that send those.
#
# In: KIBU_SOURCE_DIR, KIBU_PROGRAM (the program's script; its .wasm beside
# it), KIBU_SITE_DIR, KIBU_NODE, KIBU_TERSER, KIBU_BROTLI, KIBU_GZIP.

function(content_hash out)
  set(all "")
  foreach(file IN LISTS ARGN)
    file(SHA256 ${file} one)
    string(APPEND all ${one})
  endforeach()
  string(SHA256 all "${all}")
  string(SUBSTRING ${all} 0 8 all)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${failed}")
  endif()
endfunction()

set(site ${KIBU_SITE_DIR})
set(web ${KIBU_SOURCE_DIR}/resources/web)
set(icons ${KIBU_SOURCE_DIR}/resources/icons)
get_filename_component(program_dir ${KIBU_PROGRAM} DIRECTORY)
get_filename_component(program_stem ${KIBU_PROGRAM} NAME_WE)
set(program_wasm ${program_dir}/${program_stem}.wasm)

# Last build's files go (old hashed names would pile up); only those: the
# build keeps a list of what it wrote, so that a folder named by hand that
# holds anything else keeps it.
set(record ${program_dir}/site-files.txt)
file(MAKE_DIRECTORY ${site})
if(EXISTS ${record})
  file(STRINGS ${record} old)
  list(TRANSFORM old PREPEND ${site}/)
  if(old)
    file(REMOVE ${old})
  endif()
endif()
file(GLOB before RELATIVE ${site} LIST_DIRECTORIES false ${site}/*)

# Emscripten shortens its own code but not the names in it, nor the page's own
# script around it; the page and the worker are shortened too (below).
set(ENV{NODE_PATH} "$ENV{NODE_PATH}:/usr/share/nodejs")
function(shorten_script from to)
  run(${KIBU_NODE} ${KIBU_TERSER} ${from} --compress --mangle --ecma 2020 --output ${to})
endfunction()
set(shortened ${program_dir}/${program_stem}.min.js)
shorten_script(${KIBU_PROGRAM} ${shortened})
# The script and its WebAssembly share one hash: the page finds the one beside
# the other, and neither works with another build's.
content_hash(program_hash ${shortened} ${program_wasm})
set(KIBU_PAGE_SCRIPT RizaVerur.${program_hash}.js)
set(wasm RizaVerur.${program_hash}.wasm)
file(COPY_FILE ${shortened} ${site}/${KIBU_PAGE_SCRIPT})
file(COPY_FILE ${program_wasm} ${site}/${wasm})

foreach(icon svg 192 512)
  if(icon STREQUAL "svg")
    set(from ${icons}/rizaverur.svg)
    set(stem rizaverur)
    set(ext svg)
  else()
    set(from ${icons}/rizaverur-${icon}.png)
    set(stem rizaverur-${icon})
    set(ext png)
  endif()
  content_hash(hash ${from})
  set(name ${stem}.${hash}.${ext})
  file(COPY_FILE ${from} ${site}/${name})
  if(icon STREQUAL "svg")
    set(KIBU_ICON ${name})
  else()
    set(KIBU_ICON_${icon} ${name})
  endif()
endforeach()

# The WebAssembly is asked for at once, beside the script, not after it:
# the script's fetch of it then takes the response under way.
set(KIBU_APP_LINKS "\n<link rel=\"preload\" href=\"${wasm}\" as=\"fetch\" type=\"application/wasm\" crossorigin>\n<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<meta name=\"theme-color\" content=\"#f0f0f0\">")
configure_file(${web}/manifest.webmanifest ${site}/manifest.webmanifest @ONLY)
configure_file(${web}/index.html ${program_dir}/index.html @ONLY)
run(${KIBU_NODE} ${KIBU_SOURCE_DIR}/cmake/ShortenPage.mjs ${program_dir}/index.html ${site}/index.html)

# What the service worker keeps: what the page loads. The PNG icons are only
# for installing the app, which the browser does online.
set(kept index.html manifest.webmanifest ${KIBU_PAGE_SCRIPT} ${wasm} ${KIBU_ICON})
set(kept_paths "")
foreach(name IN LISTS kept)
  list(APPEND kept_paths ${site}/${name})
endforeach()
content_hash(KIBU_SITE_VERSION ${kept_paths})
# The page as the folder: the address of a visit, which the browser has then
# just fetched.
list(TRANSFORM kept REPLACE "^index\\.html$" "./")
list(TRANSFORM kept PREPEND "'")
list(TRANSFORM kept APPEND "'")
list(JOIN kept ", " KIBU_SITE_FILES)
configure_file(${web}/sw.js ${program_dir}/sw.js @ONLY)
shorten_script(${program_dir}/sw.js ${site}/sw.js)

file(GLOB compressible LIST_DIRECTORIES false
  ${site}/*.html ${site}/*.js ${site}/*.wasm ${site}/*.svg ${site}/*.webmanifest)
foreach(file IN LISTS compressible)
  run(${KIBU_BROTLI} --force --best --output=${file}.br ${file})
  # No name or time in the header: the same site gives the same bytes.
  run(${KIBU_GZIP} --force --best --no-name --keep ${file})
endforeach()

file(GLOB after RELATIVE ${site} LIST_DIRECTORIES false ${site}/*)
if(before)
  list(REMOVE_ITEM after ${before})
endif()
list(JOIN after "\n" written)
file(WRITE ${record} "${written}\n")
