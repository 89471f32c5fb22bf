# The Windows distribution, made by CPack from the install rules: a zip to
# unpack anywhere and an NSIS installer (Debian's makensis), both named
# RizaVerur-<version>-win64, the installer with "-setup".
#   cmake --build build-windows --target package    (./dev windows does it)

# Beside the programs: a short readme and the licence, with Windows line ends.
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in ${PROJECT_BINARY_DIR}/packaging/README.txt
  @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt COPYONLY)
file(READ ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt license)
string(REPLACE "\n" "\r\n" license "${license}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt "${license}")
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt DESTINATION .)

set(CPACK_PACKAGE_NAME rizaverur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${KIBU_VENDOR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read-only viewer for Kibu fruit package files")
set(CPACK_PACKAGE_CONTACT "Zubba Kibu developers <dev@zubbakibu.invalid>")
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME ${KIBU_WINDOWS_PACKAGE})
# Read by cpack once per generator: the installer's name ends in -setup.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackPerGenerator.cmake)
set(CPACK_PACKAGE_INSTALL_DIRECTORY RizaVerur)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY RizaVerur)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt)
set(CPACK_STRIP_FILES OFF) # linked stripped already

# The installer: 64-bit, a Start menu shortcut with the program's icon, an
# entry in Apps & Features, an uninstaller; for all users into Program Files,
# or for the current user alone (see the template below).
set(CPACK_NSIS_PACKAGE_NAME "Zubba Kibu package")
set(CPACK_NSIS_DISPLAY_NAME "Zubba Kibu package")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${KIBU_ICON_FILE})
set(CPACK_NSIS_MUI_UNIICON ${KIBU_ICON_FILE})
set(CPACK_NSIS_INSTALLED_ICON_NAME RizaVerur.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# The shortcut by hand: CPack's own would point into a bin\ folder. Backslashes
# are doubled twice: CPackConfig.cmake is read as CMake code again.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
  "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Zubba Kibu package.lnk' '$INSTDIR\\\\RizaVerur.exe' '' '$INSTDIR\\\\RizaVerur.exe' 0")
# CPack's uninstaller removes the key under the vendor's, not the vendor's own;
# its last hook that runs after that is this one.
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Zubba Kibu package.lnk'
  DeleteRegKey /ifempty SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}'")
set(v ${PROJECT_VERSION})
set(CPACK_NSIS_DEFINES "Target amd64-unicode
  VIProductVersion ${v}
  VIFileVersion ${v}
  VIAddVersionKey /LANG=1033 ProductName 'Zubba Kibu package'
  VIAddVersionKey /LANG=1033 ProductVersion ${v}
  VIAddVersionKey /LANG=1033 FileVersion ${v}
  VIAddVersionKey /LANG=1033 FileDescription 'Zubba Kibu package ${v} Setup'
  VIAddVersionKey /LANG=1033 CompanyName '${CPACK_PACKAGE_VENDOR}'
  VIAddVersionKey /LANG=1033 LegalCopyright 'MIT License'")

# CPack's installer template, changed in three places so that it installs per
# machine or per user: it asks administrators for their rights and others for
# none ("highest"); an account without them counts as "just me" (the template
# took it for "all users" and then failed to write to Program Files); and "just
# me" installs into %LOCALAPPDATA%\Programs, not Documents. The per-user branch
# keeps the template's own registry root and Start menu for the current user.
set(template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${template} nsis)
set(changes
  "RequestExecutionLevel admin" "RequestExecutionLevel highest"
  "  noLM:\n    StrCpy $SV_ALLUSERS \"AllUsers\"" "  noLM:\n    StrCpy $SV_ALLUSERS \"JustMe\""
  "StrCpy $INSTDIR \"$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\""
  "StrCpy $INSTDIR \"$LOCALAPPDATA\\Programs\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"")
while(changes)
  list(POP_FRONT changes from to)
  string(FIND "${nsis}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${template} no longer has '${from}': look at the changes to it again")
  endif()
  string(REPLACE "${from}" "${to}" nsis "${nsis}")
endwhile()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/template/NSIS.template.in "${nsis}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
# cpack looks for NSIS.template.in in the module path before its own.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_BINARY_DIR}/packaging/template)

include(CPack)
