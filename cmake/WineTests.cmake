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

# Wine reads WINEPATH as Windows paths; its prefix maps drive Z: to the root of the Linux file system.
function(logger_wine_path out)
    set(folders)
    foreach(file IN LISTS ARGN)
        get_filename_component(folder "${file}" DIRECTORY)
        get_filename_component(folder "${folder}" REALPATH)
        string(REPLACE "/" "\\" folder "Z:${folder}")
        list(APPEND folders "${folder}")
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(${out} "${folders}" PARENT_SCOPE)
endfunction()

get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_dll)
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
set(runtime_dlls "${qt_core_dll}")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${found}")
        list(APPEND runtime_dlls "${found}")
    endif()
endforeach()
logger_wine_path(LOGGER_WINEPATH ${runtime_dlls})

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(LOGGER_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
# Every test target is a Qt Test executable.
set(CMAKE_CROSSCOMPILING_EMULATOR ${LOGGER_WINE_RUN} --qtest)
