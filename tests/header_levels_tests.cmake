# One test per compiler family and language level; tests/header_levels.cmake
# does the work.
set(PULLFILE_HEADER_HOST_COMPILERS "")
function(pullfile_add_header_family family c_compiler cxx_compiler)
  set(PULLFILE_HEADER_HOST_COMPILERS ${PULLFILE_HEADER_HOST_COMPILERS} ${family} PARENT_SCOPE)
  set(PULLFILE_HEADER_HOST_C_${family} ${c_compiler} PARENT_SCOPE)
  set(PULLFILE_HEADER_HOST_CXX_${family} ${cxx_compiler} PARENT_SCOPE)
endfunction()

if(CMAKE_C_COMPILER_ID STREQUAL "GNU")
  pullfile_add_header_family(gcc ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER})
elseif(CMAKE_C_COMPILER_ID MATCHES "Clang")
  pullfile_add_header_family(clang ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER})
endif()
if(NOT CMAKE_CROSSCOMPILING)
  foreach(other gcc clang)
    if(other IN_LIST PULLFILE_HEADER_HOST_COMPILERS)
      continue()
    endif()
    string(REPLACE "gcc" "g++" other_cxx ${other})
    string(REPLACE "clang" "clang++" other_cxx ${other_cxx})
    find_program(PULLFILE_HOST_C_${other} NAMES ${other})
    find_program(PULLFILE_HOST_CXX_${other} NAMES ${other_cxx})
    if(PULLFILE_HOST_C_${other} AND PULLFILE_HOST_CXX_${other})
      pullfile_add_header_family(${other} ${PULLFILE_HOST_C_${other}}
                                 ${PULLFILE_HOST_CXX_${other}})
    endif()
  endforeach()
endif()

set(PULLFILE_HEADER_LEVELS C:c89 C:c99 C:c11 C:c17 CXX:c++98 CXX:c++03 CXX:c++11 CXX:c++17
                           CXX:c++20)
if(WIN32)
  # Windows finds the DLL beside the program.
  set(PULLFILE_HEADER_HOST_DIR $<TARGET_FILE_DIR:pullfile>)
  set(PULLFILE_HEADER_HOST_SUFFIX .exe)
else()
  set(PULLFILE_HEADER_HOST_DIR ${CMAKE_CURRENT_BINARY_DIR}/header_hosts)
  set(PULLFILE_HEADER_HOST_SUFFIX "")
  file(MAKE_DIRECTORY ${PULLFILE_HEADER_HOST_DIR})
endif()
foreach(family ${PULLFILE_HEADER_HOST_COMPILERS})
  foreach(entry ${PULLFILE_HEADER_LEVELS})
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 language)
    list(GET entry 1 level)
    set(name header_host_${family}_${level})
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DCOMPILER=${PULLFILE_HEADER_HOST_${language}_${family}}
                     -DLANGUAGE=${language} -DLEVEL=${level}
                     -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/header_host.c
                     -DINCLUDE=${PROJECT_SOURCE_DIR}/include -DLIBRARY=$<TARGET_LINKER_FILE:pullfile>
                     -DOUTPUT=${PULLFILE_HEADER_HOST_DIR}/header_host_${family}
                     -DSUFFIX=${PULLFILE_HEADER_HOST_SUFFIX}
                     "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/header_levels.cmake)
  endforeach()
endforeach()
