# Run by cmake --install after the Python package is copied: writes
# pullfile/_installed.py with the library's folder relative to the
# package's.  pullfile_python_dir and pullfile_library_dir are set by the
# install step before it, relative to the prefix or absolute.
foreach(dir pullfile_python_dir pullfile_library_dir)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH relative "${pullfile_python_dir}/pullfile" "${pullfile_library_dir}")
set(module "$ENV{DESTDIR}${pullfile_python_dir}/pullfile/_installed.py")
message(STATUS "Installing: ${module}")
file(WRITE "${module}"
  "# Written by cmake --install: the folder of the installed library,\n"
  "# relative to this package's folder.\n"
  "LIBRARY_FOLDER = \"${relative}\"\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${module}")
