# Installs a build into a scratch prefix and builds a C host against it, as
# someone who only has the installed package would: with find_package and
# with pkg-config.  Run with cmake -P (see cmake/install.cmake).
foreach(variable BUILD_DIR SCRATCH CONSUMER EXAMPLE C_COMPILER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGV}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# The consumer reads the example and must see its 13 positions and the
# first point's 40.60 dBm (11481.5 mW).
function(check_consumer_output output how)
  if(NOT output MATCHES "points=13" OR NOT output MATCHES "pout_mW=11481\\.5")
    message(FATAL_ERROR "${how}: unexpected output:\n${output}")
  endif()
endfunction()

# A sanitizer build of the library needs hosts built with the same
# sanitizer runtime.
set(sanitize_flags)
if(SANITIZE)
  set(sanitize_flags -fsanitize=${SANITIZE})
endif()

set(prefix ${SCRATCH}/prefix)
file(REMOVE_RECURSE ${SCRATCH})
set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_args})

# What the installation must hold.
file(GLOB_RECURSE sonames ${prefix}/*/libpullfile.so.1)
file(GLOB_RECURSE versioned ${prefix}/*/libpullfile.so.1.*)
file(GLOB_RECURSE configs ${prefix}/*/pullfileConfig.cmake)
file(GLOB_RECURSE versions ${prefix}/*/pullfileConfigVersion.cmake)
file(GLOB_RECURSE pcs ${prefix}/*/pullfile.pc)
foreach(found sonames versioned configs versions pcs)
  if(NOT ${found})
    message(FATAL_ERROR "installation lacks ${found}")
  endif()
endforeach()
if(NOT EXISTS ${prefix}/include/pullfile/pullfile.h OR NOT EXISTS ${prefix}/bin/pullfile)
  message(FATAL_ERROR "installation lacks the header or the tool")
endif()
file(GLOB_RECURSE licences ${prefix}/share/doc/*/LICENSE)
if(NOT licences)
  message(FATAL_ERROR "installation lacks the LICENSE")
endif()
list(GET sonames 0 soname)
get_filename_component(libdir ${soname} DIRECTORY)

# The installed tool finds the installed library by itself.
run(${prefix}/bin/pullfile info ${EXAMPLE})
if(NOT run_output MATCHES "kind: load pull")
  message(FATAL_ERROR "installed tool: unexpected output:\n${run_output}")
endif()

# find_package(pullfile) and pullfile::pullfile.
run(${CMAKE_COMMAND} -S ${CONSUMER} -B ${SCRATCH}/cmake-build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_FLAGS=${sanitize_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${sanitize_flags}")
run(${CMAKE_COMMAND} --build ${SCRATCH}/cmake-build)
run(${SCRATCH}/cmake-build/consumer ${EXAMPLE})
check_consumer_output("${run_output}" "find_package consumer")

# pkg-config --cflags --libs pullfile.
find_program(PKG_CONFIG pkg-config)
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config is not installed")
endif()
get_filename_component(pcdir ${pcs} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pcdir})
run(${PKG_CONFIG} --cflags --libs pullfile)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} -std=c11 -Wall -Wextra -Wpedantic -Werror ${sanitize_flags}
    ${CONSUMER}/consumer.c ${flags}
    -o ${SCRATCH}/pkg-consumer)
set(ENV{LD_LIBRARY_PATH} ${libdir})
run(${SCRATCH}/pkg-consumer ${EXAMPLE})
check_consumer_output("${run_output}" "pkg-config consumer")
message(STATUS "installed package, tool and both consumers work")
