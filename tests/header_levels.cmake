# Builds tests/header_host.c as a host of one language level would, in the
# level's ISO and GNU dialects, with -Wall -Wextra -pedantic -Werror, links
# it against the library and runs it (under EMULATOR, if given).
# Run with cmake -P; see tests/header_levels_tests.cmake for the variables
# (OUTPUT: the programs' path less level and SUFFIX).
foreach(variable COMPILER LANGUAGE LEVEL SOURCE INCLUDE LIBRARY OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(language_flags)
if(LANGUAGE STREQUAL "CXX")
  set(language_flags -x c++)
endif()
get_filename_component(library_dir ${LIBRARY} DIRECTORY)
set(link_flags)
if(NOT SUFFIX STREQUAL ".exe")
  set(link_flags -Wl,-rpath,${library_dir})
endif()

string(REGEX REPLACE "^c" "gnu" gnu_level ${LEVEL})
foreach(standard ${LEVEL} ${gnu_level})
  string(REPLACE "+" "x" program ${OUTPUT}_${standard}${SUFFIX})
  execute_process(
    COMMAND ${COMPILER} -std=${standard} -Wall -Wextra -pedantic -Werror -I${INCLUDE}
            ${language_flags} ${SOURCE} -x none ${LIBRARY} ${link_flags} -o ${program}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "-std=${standard}: the host does not build cleanly:\n${out}${err}")
  endif()
  execute_process(COMMAND ${EMULATOR} ${program}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT out MATCHES "^ok")
    message(FATAL_ERROR "-std=${standard}: the host failed (${result}):\n${out}${err}")
  endif()
endforeach()
