# The Windows programs, cross-built with MinGW-w64: the viewer and kibu-info,
# their zip and installer, the benchmarks Wine runs.
set(KIBU_BUILD_INFO ON)
set(KIBU_ALWAYS_BENCH ON)
set(KIBU_TEST_FOLDERS core win32 render window process wine packaging)
# Windows programs lie at the top of their folder, not in bin/.
set(KIBU_INSTALL_BINDIR .)

# Icon group, manifest and version block, linked in.
function(kibu_backend_program target)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/generated/RizaVerur.rc)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME RizaVerur RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

# A macro, so that CPack's settings are the top folder's.
macro(kibu_backend_extras)
  include(${PROJECT_SOURCE_DIR}/cmake/WindowsPackage.cmake)
endmacro()
