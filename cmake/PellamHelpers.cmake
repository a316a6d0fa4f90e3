# pellam_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [SERIAL])
# A GoogleTest program; its cases are discovered when ctest runs, so GUI tests
# list under the same headless environment they run in.
include(GoogleTest)
find_package(GTest REQUIRED)

function(pellam_add_test name)
    cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    # Most test programs declare no Qt object of their own: no moc step and no moc unit for them.
    set(needs_moc OFF)
    foreach(source IN LISTS T_SOURCES)
        get_filename_component(source "${source}" ABSOLUTE)
        string(REGEX REPLACE "\\.[^./]*$" ".h" header "${source}")
        foreach(file IN ITEMS "${source}" "${header}")
            if(EXISTS "${file}")
                file(STRINGS "${file}" declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
                if(declares)
                    set(needs_moc ON)
                endif()
            endif()
        endforeach()
    endforeach()
    set_target_properties(${name} PROPERTIES AUTOMOC ${needs_moc} AUTOUIC OFF)
    if(TARGET pellam_test_pch)
        target_precompile_headers(${name} REUSE_FROM pellam_test_pch)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    # The tests' shared doubles (the scripted user interaction).
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    if(NOT T_SOURCES MATCHES "main\\.cpp")
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${name} PRIVATE
        PELLAM_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        PELLAM_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    # Each test (and its listing) runs in fresh HOME and XDG folders, whatever the machine holds.
    set_target_properties(${name} PROPERTIES
        CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/run-in-fresh-home.sh")
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(T_SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    if(T_LABELS)
        list(APPEND props LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
