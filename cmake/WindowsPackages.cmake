# The Windows packages, made by CPack into build-windows/package/ from the install tree: a portable zip and an NSIS
# setup program. The install tree is the folder a clean Windows needs: the program, the Qt plugins it loads at run
# time, and every DLL those import that Windows itself does not have, found from their import tables.

# Plugins are loaded by name at run time, so no import table leads to them: the platform plugin, without which no
# window opens, and the style plugin, without which the widgets fall back to the plain Windows 95 look. No image
# format plugin: every picture and icon inside the program is a PNG, which Qt's GUI library reads itself, and the
# program file's own icon is a Windows resource.
set(LOGGER_QT_PLUGINS Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)

set(plugin_files)
foreach(plugin IN LISTS LOGGER_QT_PLUGINS)
    # Qt looks for its plugins in folders named by their type beside the program.
    get_target_property(plugin_type ${plugin} QT_PLUGIN_TYPE)
    install(IMPORTED_RUNTIME_ARTIFACTS ${plugin} LIBRARY DESTINATION ${plugin_type})
    list(APPEND plugin_files "$<TARGET_FILE:${plugin}>")
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/WindowsRuntime.cmake)
logger_windows_runtime_folders(runtime_folders)
if(NOT CMAKE_OBJDUMP OR NOT CMAKE_STRIP)
    message(FATAL_ERROR "No objdump or strip for Windows programs: the Windows packages cannot be made")
endif()
install(CODE "
    set(LOGGER_EXECUTABLES \"$<TARGET_FILE:distance-logger>;$<TARGET_FILE:distance-capture>\")
    set(LOGGER_MODULES \"${plugin_files}\")
    set(LOGGER_RUNTIME_FOLDERS \"${runtime_folders}\")
    set(LOGGER_OBJDUMP \"${CMAKE_OBJDUMP}\")
    set(LOGGER_STRIP \"${CMAKE_STRIP}\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallWindowsRuntime.cmake)

# The licences of Qt, the GCC runtime and MinGW-w64, whose DLLs the packages pass on, with where their source is.
# Debian's own Qt packages carry theirs, so the Debian package needs none of these.
string(REGEX MATCH "^[0-9]+" LOGGER_GCC_MAJOR "${CMAKE_CXX_COMPILER_VERSION}")
configure_file(${LOGGER_RESOURCES}/windows/licenses/README.txt.in ${CMAKE_BINARY_DIR}/licenses/README.txt @ONLY)
install(DIRECTORY ${LOGGER_RESOURCES}/windows/licenses/ DESTINATION licenses FILES_MATCHING PATTERN "*.txt")
install(FILES ${CMAKE_BINARY_DIR}/licenses/README.txt DESTINATION licenses)

set(CPACK_GENERATOR ZIP NSIS)
# Values reach the NSIS script as they are written here, backslashes and dollars included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
# What follows from the version a package is made for is settled when cpack makes it (a test makes a setup program of
# an older version from the same configuration).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsPackageVersion.cmake)
set(LOGGER_PORTABLE_ZIP ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
set(LOGGER_SETUP_PROGRAM ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-setup.exe)

# One place on disk and one uninstall entry for every version, so that a newer setup replaces the older one: it runs
# the uninstaller it finds registered before installing.
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Distance logger")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY distance-logger)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "Distance logger")
# The Start menu folder keeps the plain name, while the wizard names the version (cmake/WindowsPackageVersion.cmake).
# The line above the buttons names the program instead of NSIS; not through CPACK_NSIS_BRANDING_TEXT, which always
# trims the line, and makensis trims only on Windows.
string(CONCAT CPACK_NSIS_DEFINES
    "  !define MUI_STARTMENUPAGE_DEFAULTFOLDER \"${CPACK_NSIS_DISPLAY_NAME}\"\n"
    "  BrandingText \"${CPACK_NSIS_DISPLAY_NAME}\"\n")
# The Start menu entry starts the program in the top folder; CPack's own entries would go through a bin folder. The
# shortcut shows the program's icon.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    [[  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Distance logger.lnk" "$INSTDIR\distance-logger.exe"]])
set(CPACK_NSIS_DELETE_ICONS_EXTRA [[  Delete "$SMPROGRAMS\$MUI_TEMP\Distance logger.lnk"]])
set(CPACK_NSIS_INSTALLED_ICON_NAME distance-logger.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/windows/distance-logger.ico)
set(CPACK_NSIS_MUI_UNIICON ${CPACK_NSIS_MUI_ICON})
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# bzip2 instead of NSIS's LZMA: the setup program grows from 9 to 11 MB, and making it takes a third of the time.
set(CPACK_NSIS_COMPRESSOR bzip2)
# There is no licence text to agree to.
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
# The Finish page offers to start the program; a silent setup shows no pages, and so starts nothing.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN distance-logger.exe)
string(APPEND CPACK_NSIS_DEFINES "  !define MUI_FINISHPAGE_RUN_TEXT \"Run ${CPACK_NSIS_DISPLAY_NAME}\"\n")
# The uninstall entry as Windows' list of programs reads it: CPack writes NoModify and NoRepair as text, which it
# does not take for "yes"; the size it shows, in KB, and the folder are counted and named once the files are in place.
set(uninstall_key "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")
string(APPEND CPACK_NSIS_DEFINES "  !include \"FileFunc.nsh\"\n")
string(CONCAT CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "  WriteRegDWORD SHCTX \"${uninstall_key}\" NoModify 1\n"
    "  WriteRegDWORD SHCTX \"${uninstall_key}\" NoRepair 1\n"
    "  WriteRegStr SHCTX \"${uninstall_key}\" InstallLocation \"$INSTDIR\"\n"
    "  \${GetSize} \"$INSTDIR\" \"/S=0K\" $0 $1 $2\n"
    "  WriteRegDWORD SHCTX \"${uninstall_key}\" EstimatedSize $0\n")
# CPack's setup script comes from CMake's own template with three changes, each at a place checked to be there:
# - a 64-bit installer: the program is 64-bit, and it installs into the 64-bit Program Files; the default 32-bit stub
#   would not start where only 64-bit Windows programs run (the Wine of the Windows check). The target has to be named
#   before the script includes its first header (makensis -X cannot take it: CPack splits the option at its blank);
# - the uninstaller also removes the publisher's registry key that the installer made, once it is empty;
# - the question before replacing an installed copy names its version and the new one, instead of calling even the
#   same version "the old version".
function(logger_nsis_replace template_variable anchor replacement)
    string(FIND "${${template_variable}}" "${anchor}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "CMake's NSIS template has changed: no ${anchor}")
    endif()
    string(REPLACE "${anchor}" "${replacement}" template "${${template_variable}}")
    set(${template_variable} "${template}" PARENT_SCOPE)
endfunction()
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in nsis_template)
logger_nsis_replace(nsis_template [[  !include "MUI.nsh"]] [[
  Target amd64-unicode
  !include "MUI.nsh"]])
logger_nsis_replace(nsis_template
    [[  DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@"]] [[
  DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@"
  DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@"]])
logger_nsis_replace(nsis_template [[
  MessageBox MB_YESNOCANCEL|MB_ICONEXCLAMATION \
  "@CPACK_NSIS_PACKAGE_NAME@ is already installed. $\n$\nDo you want to uninstall the old version before installing the new one?" \
  /SD IDYES IDYES uninst IDNO inst]] [[
  ReadRegStr $1 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@" "DisplayVersion"
  StrCpy $2 "@CPACK_NSIS_DISPLAY_NAME@ $1 is installed.$\n$\nDo you want to remove it before installing version @CPACK_PACKAGE_VERSION@?"
  StrCmp $1 "@CPACK_PACKAGE_VERSION@" 0 +2
  StrCpy $2 "@CPACK_NSIS_DISPLAY_NAME@ $1 is installed already.$\n$\nDo you want to remove it before installing it again?"
  MessageBox MB_YESNOCANCEL|MB_ICONEXCLAMATION "$2" /SD IDYES IDYES uninst IDNO inst]])
file(WRITE ${CMAKE_BINARY_DIR}/cpack-nsis/NSIS.template.in "${nsis_template}")
set(CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/cpack-nsis)
