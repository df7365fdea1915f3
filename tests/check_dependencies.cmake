# The include arrows of the tree: the core includes no reader and not the
# boundary; the fixed pull and the swept readers do not include each other;
# the tool sees only the public header.  Run as
#   cmake -DSOURCE_DIR=<tree top> -P check_dependencies.cmake
set(readers fixed_pull swept sweep_plan)
set(violations "")

# Appends "file: include" to violations for every quoted include of a file
# under folder that names one of the forbidden folders.
function(check_folder folder)
  set(forbidden ${ARGN})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.c)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" target "${line}")
      foreach(name ${forbidden})
        if(target MATCHES "^(\\.\\./)*${name}/" OR target MATCHES "(^|/)src/")
          file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
          list(APPEND violations "${shown}: ${target}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

check_folder(src/core ${readers} boundary)
check_folder(src/fixed_pull swept)
check_folder(src/swept fixed_pull)
check_folder(tools core ${readers} boundary)

if(violations)
  list(REMOVE_DUPLICATES violations)
  string(REPLACE ";" "\n  " shown "${violations}")
  message(FATAL_ERROR "Includes against the dependency rule:\n  ${shown}")
endif()
message(STATUS "Dependency rule holds")
