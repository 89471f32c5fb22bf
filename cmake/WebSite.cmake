# The viewer as a web site: index.html, the manifest and the service worker
# under fixed names, the program's script and WebAssembly and the icons under
# names with their content's hash, each text file's brotli and gzip copies,
# alone in one folder (KIBU_SITE_DIR) that a static server serves as it is
# (docs/web.md). The program is linked in the CMake tree and laid out from
# there (MakeSite.cmake).
set(KIBU_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE PATH "The folder the site is built into, and nothing else")
find_program(KIBU_NODE node REQUIRED)
find_program(KIBU_TERSER terser REQUIRED)
find_program(KIBU_BROTLI brotli REQUIRED)
find_program(KIBU_GZIP gzip REQUIRED)

set_target_properties(rizaverur PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/program)
# One run of the program per package (KibuViewer), started by the page
# around it (WebShell.js), which goes after the program's script. Nothing the
# page never runs: no eval, no longjmp, no errno names, none of the runtime's
# hooks but the page's own.
target_link_options(rizaverur PRIVATE -Oz -sENVIRONMENT=web -sMALLOC=emmalloc -sMODULARIZE=1 -sEXPORT_NAME=KibuViewer
  -sDYNAMIC_EXECUTION=0 -sSUPPORT_LONGJMP=0 -sSUPPORT_ERRNO=0 -sTEXTDECODER=2
  "-sINCOMING_MODULE_JS_API=[instantiateWasm,kibuFirstChoice]"
  # Never on the stack when the program waits for the page: the core (which
  # calls out only to the canvas, whose calls return at once), the standard
  # library's containers, strings and paths, type matching and printf.
  "-sASYNCIFY_REMOVE=[kibu::*,CheckPackageFile*,std::__2::basic_string*,std::__2::__fs::*,std::__2::map*,std::__2::__tree*,std::__2::vector*,__cxxabiv1::*,fmt_fp,printf_core,vsnprintf]"
  "SHELL:--extern-post-js ${PROJECT_SOURCE_DIR}/src/platform/web/WebShell.js")
set_property(TARGET rizaverur APPEND PROPERTY LINK_DEPENDS
  ${KIBU_WEB_PRE_SCRIPTS} ${PROJECT_SOURCE_DIR}/src/platform/web/WebShell.js)

set(site_sources
  ${PROJECT_SOURCE_DIR}/cmake/MakeSite.cmake
  ${PROJECT_SOURCE_DIR}/cmake/ShortenPage.mjs
  ${PROJECT_SOURCE_DIR}/resources/web/index.html
  ${PROJECT_SOURCE_DIR}/resources/web/manifest.webmanifest
  ${PROJECT_SOURCE_DIR}/resources/web/sw.js
  ${PROJECT_SOURCE_DIR}/resources/icons/rizaverur.svg
  ${PROJECT_SOURCE_DIR}/resources/icons/rizaverur-192.png
  ${PROJECT_SOURCE_DIR}/resources/icons/rizaverur-512.png)
add_custom_command(OUTPUT ${KIBU_SITE_DIR}/index.html ${KIBU_SITE_DIR}/sw.js ${KIBU_SITE_DIR}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -DKIBU_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DKIBU_PROGRAM=$<TARGET_FILE:rizaverur>
    -DKIBU_SITE_DIR=${KIBU_SITE_DIR} -DKIBU_NODE=${KIBU_NODE} -DKIBU_TERSER=${KIBU_TERSER}
    -DKIBU_BROTLI=${KIBU_BROTLI} -DKIBU_GZIP=${KIBU_GZIP} -P ${PROJECT_SOURCE_DIR}/cmake/MakeSite.cmake
  DEPENDS rizaverur ${site_sources}
  COMMENT "Laying out the site in ${KIBU_SITE_DIR}")
add_custom_target(site ALL DEPENDS ${KIBU_SITE_DIR}/index.html)
