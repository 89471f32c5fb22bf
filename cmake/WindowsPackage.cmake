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
  VIAddVersionKey /LANG=1033 LegalCopyright '${KIBU_COPYRIGHT}'")

# CPack's installer template, changed where it falls short:
# - It installs per machine or per user: it asks administrators for their
#   rights and others for none ("highest"); an account without them counts as
#   "just me" (the template took it for "all users" and then failed to write
#   to Program Files); and "just me" installs into %LOCALAPPDATA%\Programs, not
#   Documents. The per-user branch keeps the template's own registry root and
#   Start menu for the current user.
# - The Apps & Features entry as Windows and deployment tools read it: a quiet
#   uninstall command, the folder, the size, and NoModify and NoRepair as the
#   numbers Windows reads (the template wrote them as text).
# - The folders above the installation folder that the installer makes (with
#   /D=C:\New\RizaVerur, C:\New) are recorded and go again with it, as far as
#   they are empty. An uninstaller that an installer runs in place before
#   installing again leaves them and the record to it.
# Comments in the code added here start with #: the changes are a CMake list.
set(uninstall_key "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@")
set(own_key "Software\\@CPACK_PACKAGE_VENDOR@\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@")
set(template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${template} nsis)
set(changes
  "RequestExecutionLevel admin" "RequestExecutionLevel highest"
  "  noLM:\n    StrCpy $SV_ALLUSERS \"AllUsers\"" "  noLM:\n    StrCpy $SV_ALLUSERS \"JustMe\""
  "StrCpy $INSTDIR \"$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\""
  "StrCpy $INSTDIR \"$LOCALAPPDATA\\Programs\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\""
  "  !include \"MUI.nsh\"\n" "  !include \"MUI.nsh\"\n  !include \"FileFunc.nsh\"\n"
  "  Push \"NoRepair\"\n  Push \"1\"\n  Call ConditionalAddToRegistry\n"
  "  Push \"QuietUninstallString\"
  Push \"$\\\"$INSTDIR\\@CPACK_NSIS_UNINSTALL_NAME@.exe$\\\" /S\"
  Call ConditionalAddToRegistry
  Push \"InstallLocation\"
  Push \"$INSTDIR\"
  Call ConditionalAddToRegistry
  WriteRegDWORD SHCTX \"${uninstall_key}\" \"NoRepair\" 1
  # In KiB, of everything installed.
  \${GetSize} \"$INSTDIR\" \"/S=0K\" $R0 $R1 $R2
  WriteRegDWORD SHCTX \"${uninstall_key}\" \"EstimatedSize\" $R0
"
  "  Push \"NoModify\"\n  Push \"1\"\n  Call ConditionalAddToRegistry\n"
  "  WriteRegDWORD SHCTX \"${uninstall_key}\" \"NoModify\" 1\n"
  "  SetOutPath \"$INSTDIR\"\n"
  "  # The outermost folder that installing makes, if any, for the uninstaller.
  StrCpy $R0 \"$INSTDIR\"
  StrCpy $R1 \"\"
  kibu_find_created:
    IfFileExists \"$R0\\*.*\" kibu_found_created
    StrCpy $R1 $R0
    \${GetParent} $R0 $R0
    StrCmp $R0 \"\" kibu_found_created kibu_find_created
  kibu_found_created:
  StrCmp $R1 \"\" +2
    WriteRegStr SHCTX \"${own_key}\" \"CreatedFolder\" $R1
  SetOutPath \"$INSTDIR\"
"
  "  DeleteRegKey SHCTX \"${own_key}\"\n"
  "  # Run in place by an installer that installs again (Uninstall.exe is
  # still there): the folders and the record stay for the new installation.
  IfFileExists \"$INSTDIR\\@CPACK_NSIS_UNINSTALL_NAME@.exe\" kibu_keep_record
  # The folders above the installation folder that installing made, while
  # they are empty, if the record is one of them.
  ReadRegStr $R1 SHCTX \"${own_key}\" \"CreatedFolder\"
  StrCmp $R1 \"\" kibu_parents_done
  StrLen $R2 \"$R1\\\"
  StrCpy $R3 \"$INSTDIR\\\" $R2
  StrCmp $R3 \"$R1\\\" 0 kibu_parents_done
  StrCpy $R0 \"$INSTDIR\"
  kibu_remove_parent:
    StrCmp $R0 $R1 kibu_parents_done
    \${GetParent} $R0 $R0
    StrCmp $R0 \"\" kibu_parents_done
    RMDir $R0
    Goto kibu_remove_parent
  kibu_parents_done:
  DeleteRegKey SHCTX \"${own_key}\"
  kibu_keep_record:
")
while(changes)
  list(POP_FRONT changes from to)
  string(FIND "${nsis}" "${from}" at)
  string(FIND "${nsis}" "${from}" last REVERSE)
  if(at EQUAL -1 OR NOT at EQUAL last)
    message(FATAL_ERROR "${template} no longer has '${from}' once: look at the changes to it again")
  endif()
  string(REPLACE "${from}" "${to}" nsis "${nsis}")
endwhile()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/template/NSIS.template.in "${nsis}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
# cpack looks for NSIS.template.in in the module path before its own.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_BINARY_DIR}/packaging/template)

include(CPack)
