# One Qt Test executable per unit of behaviour, linking the libraries it exercises.
# Usage: logger_add_test(NAME test_frame_parser SOURCES tst_frame_parser.cpp LIBS core [TIMING])

# TIMING marks a test whose verdict depends on being served in time (1 ms timers, pseudo-terminals, a real X server).
# Such tests, and the long fuzz run that would starve them, hold this lock, so that ctest -j never runs two at once.
set(LOGGER_TIMING_LOCK logger_timing)

function(logger_add_test)
    cmake_parse_arguments(T "TIMING" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    qt_add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${T_TIMEOUT})
    if(T_TIMING)
        set_property(TEST ${T_NAME} APPEND PROPERTY RESOURCE_LOCK ${LOGGER_TIMING_LOCK})
    endif()
endfunction()
