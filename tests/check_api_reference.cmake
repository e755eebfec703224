# Builds the API reference; any Doxygen warning (an undocumented name, argument or answer, a
# broken reference) fails it, and the warnings are shown. Arguments: BUILD (the build folder).
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target api_reference
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(log "")
if(EXISTS ${BUILD}/docs/api/warnings.log)
  file(READ ${BUILD}/docs/api/warnings.log log)
endif()
if(NOT rc EQUAL 0 OR NOT log STREQUAL "")
  message(FATAL_ERROR "the API reference has warnings (${rc}):\n${log}\n${out}\n${err}")
endif()
foreach(page index.html structIRenderer3.html structIRenderer3D2.html structIKelGraphicsPath2.html
    KelModule_8h.html KelRenderValues_8h.html diag_8h.html)
  if(NOT EXISTS ${BUILD}/docs/api/html/${page})
    message(FATAL_ERROR "the API reference lacks ${page}")
  endif()
endforeach()
