# PULLFILE_PYTHON: Debian's /usr/bin/python3 first (it has the python3-*
# packages the package and its tests need), else the first python3 on PATH;
# false when there is none.
find_program(PULLFILE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT PULLFILE_PYTHON)
  find_program(PULLFILE_PYTHON NAMES python3)
endif()
