# The viewer as a web page: index.html, the program's script and its
# WebAssembly, and the icon, alone in one folder that any static server can
# serve as it is.
set(KIBU_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE PATH "The folder the page is built into")

set_target_properties(rizaverur PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KIBU_SITE_DIR})
# One run of the program per package (KibuViewer), started by the page
# around it (WebShell.js), which goes after the program's script.
target_link_options(rizaverur PRIVATE -sENVIRONMENT=web -sMALLOC=emmalloc -sMODULARIZE=1 -sEXPORT_NAME=KibuViewer
  "SHELL:--extern-post-js ${PROJECT_SOURCE_DIR}/src/platform/web/WebShell.js")
set_property(TARGET rizaverur APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/platform/web/WebPage.js
  ${PROJECT_SOURCE_DIR}/src/platform/web/WebShell.js
  ${PROJECT_SOURCE_DIR}/src/render/web/WebCanvas.js)

set(KIBU_PAGE_SCRIPT rizaverur.js)
configure_file(${PROJECT_SOURCE_DIR}/resources/web/index.html ${KIBU_SITE_DIR}/index.html @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/icons/rizaverur.svg ${KIBU_SITE_DIR}/rizaverur.svg COPYONLY)
