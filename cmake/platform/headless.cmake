# The reference backend: the platform carried out in memory, drawn into an
# image, its events sent by the tests. It needs no window system, so the
# window suite runs on it first and fastest; it ships nothing.
set(KIBU_TEST_FOLDERS core headless window)

function(kibu_backend_program target)
endfunction()

macro(kibu_backend_extras)
endmacro()
