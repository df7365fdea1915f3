# Installation: the shared library with its versioned soname, the public
# header, the pullfile tool, a CMake package (find_package(pullfile) gives
# pullfile::pullfile), a pkg-config file and the licence.
include(CMakePackageConfigHelpers)

set(PULLFILE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pullfile)

install(TARGETS pullfile EXPORT pullfileTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pullfile)
if(TARGET pullfile_tool)
  install(TARGETS pullfile_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT pullfileTargets NAMESPACE pullfile:: DESTINATION ${PULLFILE_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/pullfileConfig.cmake.in
  ${PROJECT_BINARY_DIR}/pullfileConfig.cmake INSTALL_DESTINATION ${PULLFILE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pullfileConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pullfileConfig.cmake
              ${PROJECT_BINARY_DIR}/pullfileConfigVersion.cmake
        DESTINATION ${PULLFILE_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so an installation
# can be moved (or installed with --prefix) and still be found.
set(PULLFILE_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH PULLFILE_PC_TO_PREFIX /${PULLFILE_PC_DIR} /)
string(REGEX REPLACE "/$" "" PULLFILE_PC_TO_PREFIX "${PULLFILE_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pullfile.pc.in ${PROJECT_BINARY_DIR}/pullfile.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pullfile.pc DESTINATION ${PULLFILE_PC_DIR})

# Installs this build into a scratch prefix, then builds and runs a small
# C host against it, once through find_package and once through pkg-config.
if(PULLFILE_TESTS AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  add_test(NAME install_consumer
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -DCONFIG=$<CONFIG>
      -DSCRATCH=${PROJECT_BINARY_DIR}/install_test
      -DCONSUMER=${PROJECT_SOURCE_DIR}/tests/install/consumer
      -DEXAMPLE=${PROJECT_SOURCE_DIR}/examples/load_pull.txt
      -DC_COMPILER=${CMAKE_C_COMPILER}
      -DSANITIZE=${PULLFILE_SANITIZE}
      -P ${PROJECT_SOURCE_DIR}/tests/install/check_install.cmake)
  set_tests_properties(install_consumer PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/python_install.cmake)
