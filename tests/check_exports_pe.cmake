# The Windows DLL's export table, read with the target's objdump: exactly
# the eleven functions, by their undecorated names (no "@n" suffixes, no
# leading underscores, nothing of the C++ runtime).  The DLL must also need
# only system DLLs, the C and C++ runtimes being linked in.
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")

set(names "")
set(imports "")
set(inNameTable FALSE)
foreach(line ${lines})
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(inNameTable TRUE)
  elseif(inNameTable AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
    list(APPEND names ${CMAKE_MATCH_1})
  elseif(inNameTable)
    set(inNameTable FALSE)
  endif()
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND imports ${dll})
  endif()
endforeach()

list(SORT names)
file(STRINGS ${EXPECTED} expected)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported names differ\n  got: ${names}\n  expected: ${expected}")
endif()

# System DLLs only: the Windows API and the C runtime every Windows has.
foreach(dll ${imports})
  if(NOT dll MATCHES "^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\\.dll$")
    message(FATAL_ERROR "pullfile.dll needs ${dll}, which is not a system DLL")
  endif()
endforeach()
# The import library that hosts link names the same functions, each with
# its __imp_ pointer for __declspec(dllimport) calls.
if(IMPORT_LIBRARY)
  execute_process(COMMAND ${NM} -g --defined-only ${IMPORT_LIBRARY}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${IMPORT_LIBRARY}")
  endif()
  string(REGEX MATCHALL "__imp_[A-Za-z0-9_]+" pointers "${listing}")
  string(REPLACE "__imp_" "" imported "${pointers}")
  list(SORT imported)
  if(NOT imported STREQUAL expected)
    message(FATAL_ERROR "import library names differ\n  got: ${imported}\n  expected: ${expected}")
  endif()
endif()
message(STATUS "exports: ${names}; imports: ${imports}")
