# The Python package, installed beside the library.  Its folder is the one
# the interpreter searches under the prefix: lib/python3.X/dist-packages
# for Debian's python3 (which looks there under /usr/local and /usr),
# lib/python3.X/site-packages for others; PULLFILE_PYTHON_INSTALL_DIR
# overrides it.  At install time a small module is written into the
# installed package with the library's folder relative to the package, so
# that it loads the installed library without PULLFILE_LIBRARY, wherever
# the prefix is (or is moved to).
if(CMAKE_CROSSCOMPILING OR WIN32)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/find_python.cmake)

set(pullfile_python_dir lib/python3/site-packages)
if(PULLFILE_PYTHON)
  execute_process(
    COMMAND ${PULLFILE_PYTHON} -c
      "import sys; v = sys.version_info; d = 'dist' if any(p.endswith('dist-packages') for p in sys.path) else 'site'; print(f'lib/python{v[0]}.{v[1]}/{d}-packages')"
    OUTPUT_VARIABLE pullfile_python_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(PULLFILE_PYTHON_INSTALL_DIR ${pullfile_python_dir} CACHE STRING
    "Where cmake --install puts the Python package (relative to the prefix, or absolute)")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/pullfile
        DESTINATION ${PULLFILE_PYTHON_INSTALL_DIR}
        PATTERN __pycache__ EXCLUDE
        PATTERN "*.pyc" EXCLUDE
        PATTERN "*.so*" EXCLUDE)
install(CODE "set(pullfile_python_dir \"${PULLFILE_PYTHON_INSTALL_DIR}\")
set(pullfile_library_dir \"${CMAKE_INSTALL_LIBDIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/python_location.cmake)

# Installs this build into a scratch prefix and imports the package from a
# clean environment (no PYTHONPATH but the installed folder, no
# PULLFILE_LIBRARY); also installs it with pip.
if(PULLFILE_TESTS AND PULLFILE_PYTHON AND NOT PULLFILE_SANITIZE)
  add_test(NAME python_install
    COMMAND ${PULLFILE_PYTHON} ${PROJECT_SOURCE_DIR}/python/tests/check_install.py
            --build ${PROJECT_BINARY_DIR} --scratch ${PROJECT_BINARY_DIR}/python_install_test
            --cmake ${CMAKE_COMMAND} --config=$<CONFIG>)
  set_tests_properties(python_install PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
