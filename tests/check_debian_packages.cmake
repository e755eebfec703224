# Builds the Debian packages from a copy of the sources (dpkg-buildpackage writes beside the
# source folder, so the copy keeps the packages and the build's leftovers in WORK), checks them
# with lintian (no errors), unpacks them into private roots with dpkg -x, and builds and runs
# hosts against them; nothing is installed on the machine.
#
#   root/          every package: a host is built here, with pkg-config and with find_package
#   runtime-root/  the runtime package and kelhost alone, as on a machine without the -dev
#                  package: the hosts built above run against it
#
# Arguments: SOURCE (the top source folder), WORK (a scratch folder), CXX (the compiler),
# VERSION (the project's version, major.minor), MAJOR (the soname number).
file(REMOVE_RECURSE ${WORK})
# The package's version is the project's: debian/changelog follows each change of project().
file(STRINGS ${SOURCE}/debian/changelog entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^kelrenderogl2 \\(${VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog's latest entry is not version ${VERSION}: ${entry}")
endif()
set(tree ${WORK}/kelrenderogl2-${VERSION})
file(MAKE_DIRECTORY ${tree})
# The sources as a source package holds them: without the build folders, git's, and the
# pictures kelhost left at the top.
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(entry ${entries})
  if(NOT entry MATCHES "^(build.*|\\.git|gallery|obj-.*|.*\\.png)$")
    file(COPY ${SOURCE}/${entry} DESTINATION ${tree})
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
if(cores GREATER 4)
  set(cores 4)
endif()
string(TIMESTAMP started "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_OPTIONS=parallel=${cores}
    dpkg-buildpackage -us -uc -b
  WORKING_DIRECTORY ${tree} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(TIMESTAMP finished "%s")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-buildpackage failed (${rc}):\n${out}\n${err}")
endif()
math(EXPR seconds "${finished} - ${started}")
message(STATUS "dpkg-buildpackage took ${seconds} s on ${cores} cores")

file(GLOB changes ${WORK}/*.changes)
execute_process(COMMAND lintian --fail-on error --display-info --tag-display-limit 0 ${changes}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "lintian:\n${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian found errors (${rc}):\n${out}\n${err}")
endif()

run("dpkg-architecture" dpkg-architecture -qDEB_HOST_MULTIARCH)
string(STRIP "${output}" multiarch)
set(libdir usr/lib/${multiarch})
foreach(package libkelrenderogl2-${MAJOR} libkelrenderogl2-dev kelhost)
  file(GLOB deb ${WORK}/${package}_*.deb)
  if(NOT deb)
    message(FATAL_ERROR "the build made no ${package} package")
  endif()
  run("unpack ${package}" dpkg -x ${deb} ${WORK}/root)
  if(NOT package STREQUAL "libkelrenderogl2-dev")
    run("unpack ${package}" dpkg -x ${deb} ${WORK}/runtime-root)
  endif()
endforeach()

# Each file in its package: the versioned libraries at run time, the links and headers only in
# the -dev package.
foreach(file ${libdir}/libkelrenderogl2.so.${MAJOR} ${libdir}/libkelwin.so.${MAJOR} usr/bin/kelhost)
  if(NOT EXISTS ${WORK}/runtime-root/${file})
    message(FATAL_ERROR "the runtime and kelhost packages lack ${file}")
  endif()
endforeach()
foreach(file ${libdir}/libkelrenderogl2.so ${libdir}/libkelwin.so usr/include/kelrenderogl2)
  if(EXISTS ${WORK}/runtime-root/${file})
    message(FATAL_ERROR "${file} belongs to the -dev package alone")
  endif()
endforeach()
foreach(file ${libdir}/libkelrenderogl2.so ${libdir}/libkelwin.so usr/include/kelrenderogl2/KelModuleLoader.h
    usr/include/kelrenderogl2/KelVersion.h usr/include/kelrenderogl2/kelwin/kelwin.h
    ${libdir}/cmake/kelrenderogl2/kelrenderogl2Config.cmake ${libdir}/pkgconfig/kelrenderogl2.pc)
  if(NOT EXISTS ${WORK}/root/${file})
    message(FATAL_ERROR "the -dev package lacks ${file}")
  endif()
endforeach()

# The first host, built with pkg-config's line from the unpacked -dev package, runs against the
# runtime package alone: the loader opens the versioned module by name through the run path.
set(ENV{PKG_CONFIG_PATH} ${WORK}/root/${libdir}/pkgconfig)
run("pkg-config" pkg-config --cflags --libs kelrenderogl2)
separate_arguments(flags UNIX_COMMAND "${output}")
if(NOT output MATCHES "^-I${WORK}/root/[^ ]*include/kelrenderogl2 -L${WORK}/root/")
  message(FATAL_ERROR "pkg-config points outside the unpacked package: ${output}")
endif()
file(MAKE_DIRECTORY ${WORK}/first-chart)
run("build the first host" ${CXX} -std=c++17 -o ${WORK}/first-chart/first_chart ${SOURCE}/host/first_chart/first_chart.cpp
  ${flags} -Wl,-rpath,${WORK}/runtime-root/${libdir})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${WORK}/first-chart/first_chart
  WORKING_DIRECTORY ${WORK}/first-chart RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/first-chart/chart.png)
  message(FATAL_ERROR "the first host failed against the runtime package (${rc}):\n${out}\n${err}")
endif()
file(READ ${WORK}/first-chart/chart.png signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "chart.png is not a PNG file")
endif()

# A host built through find_package from the unpacked -dev package draws a frame.
file(MAKE_DIRECTORY ${WORK}/cmake-host)
file(COPY ${SOURCE}/tests/installed/sample_host.cpp DESTINATION ${WORK}/cmake-host)
set(PROJECT_VERSION ${VERSION})
configure_file(${SOURCE}/tests/installed/CMakeLists.txt.in ${WORK}/cmake-host/CMakeLists.txt @ONLY)
run("configure through find_package" ${CMAKE_COMMAND} -S ${WORK}/cmake-host -B ${WORK}/cmake-host/build
  -DCMAKE_PREFIX_PATH=${WORK}/root/usr -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_BUILD_RPATH=${WORK}/root/${libdir})
run("build through find_package" ${CMAKE_COMMAND} --build ${WORK}/cmake-host/build)
run("host built through find_package" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
  ${WORK}/cmake-host/build/sample_host)
if(NOT output MATCHES "drew a frame")
  message(FATAL_ERROR "host built through find_package: ${output}")
endif()

# The packaged kelhost, with the runtime package alone, finds the module in its library folder.
run("packaged kelhost" ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${WORK}/runtime-root/${libdir}
  ${WORK}/runtime-root/usr/bin/kelhost info)
string(REPLACE "." "\\." module "${WORK}/runtime-root/${libdir}/libkelrenderogl2.so.${MAJOR}")
if(NOT output MATCHES "module: ${module}[.0-9]*\n.*renderer name: OpenGL\n")
  message(FATAL_ERROR "packaged kelhost info:\n${output}")
endif()
