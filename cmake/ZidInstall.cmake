# Install rules, the exported CMake package ZID050, zid050.pc and the Debian package. Statement catalogs, report
# layouts, host schema scripts and translations are resources inside the libraries and the program, so nothing
# else is installed for them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZID_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZID050)
install(TARGETS zid050 zid050db EXPORT ZID050Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zid050)
install(TARGETS zid050_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/module/zid050.h ${CMAKE_SOURCE_DIR}/module/zid050_db.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zid050)
install(EXPORT ZID050Targets NAMESPACE ZID050:: DESTINATION ${ZID_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZID050Config.cmake.in
                              ${CMAKE_BINARY_DIR}/ZID050Config.cmake INSTALL_DESTINATION ${ZID_PACKAGE_DIR})
# A host built for 1.x runs with any later 1.y; a new major version changes the entry points or the handle.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ZID050ConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ZID050Config.cmake ${CMAKE_BINARY_DIR}/ZID050ConfigVersion.cmake
        DESTINATION ${ZID_PACKAGE_DIR})

# The .pc file finds its prefix from where it lies, so the installed tree can move.
file(RELATIVE_PATH ZID_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZID_PC_PREFIX "${ZID_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zid050.pc.in ${CMAKE_BINARY_DIR}/zid050.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zid050.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# cpack -G DEB (in the build folder): one package with the program, the libraries and the headers. Qt's
# libraries come from dpkg-shlibdeps; the database drivers, the platform plugins and the fonts the layouts need
# are loaded at run time and named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zid050)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZID050 report module (available balance by due date) and its reference host")
set(CPACK_PACKAGE_CONTACT "ZID050 maintainers <zid050@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, qt6-qpa-plugins, fonts-liberation, fonts-dejavu-core")
include(CPack)
