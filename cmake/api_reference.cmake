# `cmake --build build --target api_reference`: the host SDK's reference, made by Doxygen from
# the headers into build/docs/api/html/ (index.html). Any Doxygen warning fails it: every SDK
# name, argument and answer has its comment. The tests build it, so they need Doxygen.
find_program(KEL_DOXYGEN doxygen)
find_package(Python3 COMPONENTS Interpreter)
if(KEL_DOXYGEN AND Python3_Interpreter_FOUND)
  set(KEL_DOCS_OUTPUT ${CMAKE_BINARY_DIR}/docs/api)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${CMAKE_BINARY_DIR}/docs/Doxyfile @ONLY)
  add_custom_target(api_reference
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KEL_DOCS_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_DOCS_OUTPUT}
    COMMAND ${KEL_DOXYGEN} ${CMAKE_BINARY_DIR}/docs/Doxyfile
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/docs
    COMMENT "API reference into ${KEL_DOCS_OUTPUT}/html"
    VERBATIM)
elseif(KEL_TESTS)
  message(FATAL_ERROR "The tests build the API reference with Doxygen and python3: run scripts/setup.sh")
endif()
