# A cross build for Windows runs its tests under Wine: every test whose command is a program of this build is started
# through wine-run (CMake's cross-compiling emulator), which lets the program find Qt's and the MinGW runtime's DLLs
# and hands Qt Test's log back to CTest. scripts/windows-check.sh provides the Wine prefix and the X display.
if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
    return()
endif()

find_program(LOGGER_WINE NAMES wine64 wine PATHS /usr/lib/wine DOC "Wine, to run the Windows tests")
if(NOT LOGGER_WINE)
    message(STATUS "No Wine: the Windows tests are built but cannot run here")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/WindowsRuntime.cmake)
logger_windows_runtime_folders(runtime_folders)
# Wine reads WINEPATH as Windows paths; its prefix maps drive Z: to the root of the Linux file system.
set(LOGGER_WINEPATH)
foreach(folder IN LISTS runtime_folders)
    string(REPLACE "/" "\\" folder "Z:${folder}")
    list(APPEND LOGGER_WINEPATH "${folder}")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(LOGGER_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
# Every test target is a Qt Test executable.
set(CMAKE_CROSSCOMPILING_EMULATOR ${LOGGER_WINE_RUN} --qtest)
