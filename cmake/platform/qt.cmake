# The Linux viewer over Qt 6 Widgets, with kibu-info, the desktop files and
# the manual pages.
if(KIBU_BUILD_GUI)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
endif()
set(KIBU_BUILD_INFO ON)
# The core's tests run in the headless build, with the same compiler and flags.
set(KIBU_TEST_FOLDERS qt render window process packaging)

# The icon, as the viewer's resources carry it.
function(kibu_backend_program target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/resources/rizaverur.qrc)
  set_target_properties(${target} PROPERTIES AUTORCC ON)
endfunction()

# Desktop integration: desktop file, AppStream metainfo, icons in the hicolor
# theme; the manual pages.
macro(kibu_backend_extras)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/${KIBU_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_BINARY_DIR}/generated/${KIBU_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/rizaverur-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${KIBU_APP_ID}.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/rizaverur.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${KIBU_APP_ID}.svg)
  add_subdirectory(${PROJECT_SOURCE_DIR}/docs ${PROJECT_BINARY_DIR}/docs)
endmacro()
