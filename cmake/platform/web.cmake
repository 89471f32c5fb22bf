# The viewer as a web page, built with emscripten; its tests drive it in a
# browser. No kibu-info: the page makes no pictures.
# Errors leave handlers as exceptions, caught by the application object:
# WebAssembly builds leave catching off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The browser's folder first: it brings the window suite's driver.
set(KIBU_TEST_FOLDERS web window)
# The scripts linked into every program beside its code (--pre-js): a change
# to one links the programs again.
set(KIBU_WEB_PRE_SCRIPTS ${PROJECT_SOURCE_DIR}/src/platform/web/WebPage.js
  ${PROJECT_SOURCE_DIR}/src/render/web/WebCanvas.js)

# The page (index.html and what it loads), in KIBU_SITE_DIR.
function(kibu_backend_program target)
  include(${PROJECT_SOURCE_DIR}/cmake/WebSite.cmake)
endfunction()

macro(kibu_backend_extras)
endmacro()
