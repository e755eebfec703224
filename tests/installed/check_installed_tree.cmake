# Installs the build into an empty prefix, then builds and runs a host against it twice, in
# empty folders: through find_package(kelrenderogl2) and through pkg-config. Each host must
# draw a frame (its pixels read back) with no LD_LIBRARY_PATH: the run paths carry it.
# Arguments: BUILD (the build folder), SOURCE (this folder), WORK (a scratch folder),
# CXX (the compiler), FLAGS (compiler and linker flags the build used, such as sanitizers).
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_frame what program)
  run("${what}" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${program})
  if(NOT output MATCHES "drew a frame")
    message(FATAL_ERROR "${what}: ${output}")
  endif()
  message(STATUS "${what}: ${output}")
endfunction()

run("install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
foreach(file lib/libkelrenderogl2.so lib/libkelwin.so include/kelrenderogl2/KelModuleLoader.h
    include/kelrenderogl2/kelwin/kelwin.h lib/cmake/kelrenderogl2/kelrenderogl2Config.cmake
    lib/pkgconfig/kelrenderogl2.pc bin/kelhost)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install left out ${file}")
  endif()
endforeach()

# Through find_package.
file(MAKE_DIRECTORY ${WORK}/cmake-host)
file(COPY ${SOURCE}/sample_host.cpp DESTINATION ${WORK}/cmake-host)
configure_file(${SOURCE}/CMakeLists.txt.in ${WORK}/cmake-host/CMakeLists.txt @ONLY)
run("configure through find_package" ${CMAKE_COMMAND} -S ${WORK}/cmake-host -B ${WORK}/cmake-host/build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run("build through find_package" ${CMAKE_COMMAND} --build ${WORK}/cmake-host/build)
expect_frame("host built through find_package" ${WORK}/cmake-host/build/sample_host)

# Through pkg-config.
file(MAKE_DIRECTORY ${WORK}/pkgconfig-host)
file(COPY ${SOURCE}/sample_host.cpp DESTINATION ${WORK}/pkgconfig-host)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run("pkg-config" pkg-config --cflags --libs kelrenderogl2)
separate_arguments(flags UNIX_COMMAND "${output}")
run("pkg-config" pkg-config --variable=libdir kelrenderogl2)
string(STRIP "${output}" libdir)
run("pkg-config" pkg-config --variable=module kelrenderogl2)
string(STRIP "${output}" module)
separate_arguments(extra UNIX_COMMAND "${FLAGS}")
run("build through pkg-config" ${CXX} -std=c++17 ${extra} -o ${WORK}/pkgconfig-host/sample_host
  ${WORK}/pkgconfig-host/sample_host.cpp "-DKEL_MODULE=\"${module}\"" ${flags} -Wl,-rpath,${libdir})
expect_frame("host built through pkg-config" ${WORK}/pkgconfig-host/sample_host)

# The README's first host, built with pkg-config's line alone, writes its chart. It opens the
# module by its bare name, through its run path. In a sanitizer build the sanitizer's own dlopen
# makes that call, which a run path (DT_RUNPATH) of the host does not reach, while an old-style
# one (DT_RPATH) does; and fontconfig's configuration, held until exit, takes the tests' leak
# suppressions.
set(sanitized "")
if(extra)
  set(sanitized ${SOURCE}/../support/LeakSuppressions.cpp -Wl,--disable-new-dtags)
endif()
file(MAKE_DIRECTORY ${WORK}/first-chart)
run("build the first host" ${CXX} -std=c++17 ${extra} -o ${WORK}/first-chart/first_chart
  ${SOURCE}/../../host/first_chart/first_chart.cpp ${sanitized} ${flags} -Wl,-rpath,${libdir})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${WORK}/first-chart/first_chart
  WORKING_DIRECTORY ${WORK}/first-chart RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/first-chart/chart.png)
  message(FATAL_ERROR "the first host failed (${rc}):\n${out}\n${err}")
endif()

# The installed kelhost finds the installed module next to it.
run("installed kelhost" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${prefix}/bin/kelhost info)
file(REAL_PATH ${prefix}/lib/libkelrenderogl2.so module)
string(REPLACE "." "\\." module "${module}")
if(NOT output MATCHES "module: ${module}\n.*renderer name: OpenGL\n")
  message(FATAL_ERROR "installed kelhost info:\n${output}")
endif()
