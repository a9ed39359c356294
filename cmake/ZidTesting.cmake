# zid_use_qttest(TARGET SCOPE): Qt's test library as the tests use it, with every Qt module of the project, so
# that all tests compile with the same definitions and can share one precompiled header. The test library's
# usual usage requirements define each test's source and build folders, which would keep them apart;
# QFINDTESTDATA finds data beside the test's source without them.
function(zid_use_qttest target scope)
    target_link_libraries(${target} ${scope} $<LINK_ONLY:Qt6::Test> Qt6::Widgets Qt6::Sql Qt6::Network
                          Qt6::PrintSupport)
    target_include_directories(${target} SYSTEM ${scope} $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} ${scope} QT_TESTLIB_LIB)
endfunction()

# Parsing the Qt headers took most of each test's compile time: they are compiled once, in a program of their
# own built with the same flags as the tests, and every test reuses them.
add_executable(zid_test_pch ${CMAKE_CURRENT_LIST_DIR}/test_pch.cpp)
zid_use_qttest(zid_test_pch PRIVATE)
target_precompile_headers(zid_test_pch PRIVATE <QtTest> <QtWidgets> <QtSql>)
set_target_properties(zid_test_pch PROPERTIES AUTOMOC OFF)

# zid_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One Qt Test executable, registered with CTest and run headless.
function(zid_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    zid_use_qttest(${T_NAME} PRIVATE)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
    target_precompile_headers(${T_NAME} REUSE_FROM zid_test_pch)
    # The tests' moc output is included by their sources; the file that gathers it is all but empty.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
                                TARGET_DIRECTORY ${T_NAME} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZID_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        LABELS "${T_LABELS}" TIMEOUT 600)
endfunction()
