# Where a cross build for Windows finds the DLLs its programs load: the DLLs of Qt lie in Qt's bin folder, the MinGW
# runtime's (libstdc++, libgcc, winpthread) in the folders the compiler links its own libraries from. Used to run the
# tests under Wine and to collect what the Windows packages ship.

# Sets `out` to those folders, real paths, without duplicates.
function(logger_windows_runtime_folders out)
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
    if(NOT qt_core_dll)
        get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
    endif()
    get_filename_component(qt_bin "${qt_core_dll}" DIRECTORY)
    set(folders "${qt_bin}")

    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-search-dirs
        OUTPUT_VARIABLE search_dirs RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT search_dirs MATCHES "\nlibraries: =([^\n]*)")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} names no library folders (-print-search-dirs)")
    endif()
    string(REPLACE ":" ";" compiler_folders "${CMAKE_MATCH_1}")
    foreach(folder IN LISTS compiler_folders)
        get_filename_component(folder "${folder}" REALPATH)
        if(IS_DIRECTORY "${folder}")
            list(APPEND folders "${folder}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(${out} "${folders}" PARENT_SCOPE)
endfunction()
