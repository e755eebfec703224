# The module, the platform layer and the SDK configure on their own, without the libraries of
# the tests (GoogleTest), the benchmarks (cairo) and kelhost (libpng): those packages are made
# unfindable, so asking for one fails the configuration. Arguments: SOURCE, WORK.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DBUILD_TESTING=OFF -DKEL_BUILD_HOST=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the module alone failed:\n${out}\n${err}")
endif()
file(STRINGS ${WORK}/CMakeCache.txt cairo REGEX "^CAIRO_")
if(cairo)
  message(FATAL_ERROR "the module alone looked for cairo: ${cairo}")
endif()
foreach(rules controls/CMakeFiles/kelrenderogl2.dir platform/CMakeFiles/kelwin.dir)
  if(NOT EXISTS ${WORK}/${rules}/build.make)
    message(FATAL_ERROR "no build rules in ${rules}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
