# The viewer as a web page, built with emscripten; its tests drive it in a
# browser. No kibu-info: the page makes no pictures.
# Errors leave handlers as exceptions, caught by the application object:
# WebAssembly builds leave catching off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The browser's folder first: it brings the window suite's driver.
set(KIBU_TEST_FOLDERS web window)

# The page (index.html and what it loads), in KIBU_SITE_DIR.
function(kibu_backend_program target)
  include(${PROJECT_SOURCE_DIR}/cmake/WebSite.cmake)
endfunction()

macro(kibu_backend_extras)
endmacro()
