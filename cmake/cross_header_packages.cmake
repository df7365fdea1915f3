# Header-only packages of the build machine serve a cross build as well, but
# their package files put /usr/include on the include path, where the build
# machine's C library headers would shadow the target's.  For each such
# package this makes a directory that links to its header tree alone and a
# package file that offers it under the package's own target name; the
# find_package calls of the project then find these instead.
function(pullfile_cross_header_package package target header)
  find_path(headers NAMES ${header}/ PATHS /usr/include /usr/local/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH NO_CACHE)
  find_file(version_file NAMES ${package}ConfigVersion.cmake ${package}-config-version.cmake
            PATHS /usr/share/cmake /usr/lib/cmake /usr/local/share/cmake /usr/local/lib/cmake
            PATH_SUFFIXES ${package} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH NO_CACHE)
  string(REGEX REPLACE "/+$" "" headers "${headers}")
  if(NOT headers OR NOT version_file)
    return()
  endif()
  set(root ${PROJECT_BINARY_DIR}/cross-packages)
  file(MAKE_DIRECTORY ${root}/include/${package} ${root}/${package})
  file(CREATE_LINK ${headers}/${header} ${root}/include/${package}/${header} SYMBOLIC)
  # The version file only compares versions: the build machine's serves.
  configure_file(${version_file} ${root}/${package}/${package}ConfigVersion.cmake COPYONLY)
  file(WRITE ${root}/${package}/${package}Config.cmake
       "if(NOT TARGET ${target})\n"
       "  add_library(${target} INTERFACE IMPORTED)\n"
       "  set_target_properties(${target} PROPERTIES\n"
       "    INTERFACE_INCLUDE_DIRECTORIES ${root}/include/${package})\n"
       "endif()\n")
  set(${package}_DIR ${root}/${package} CACHE PATH "Package file of ${package}" FORCE)
endfunction()

pullfile_cross_header_package(CLI11 CLI11::CLI11 CLI)
pullfile_cross_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
