# Whole scenes drawn through kelhost (the demo, every gallery page, the 3D demo) against the
# pictures in tests/reference, pixel for pixel. A change to any picture fails here until it is
# approved on purpose: APPROVE=ON renders the scenes again and copies them over the references.
# Arguments: KELHOST (the program), COMPARE (compare_pictures), REFERENCE (the reference folder),
# WORK (a scratch folder, where new pictures and difference images stay), BUILD (the build
# folder, for the approval command shown), APPROVE (optional).
# Scripts run by cmake -P start with old policies; IN_LIST needs the new one.
cmake_policy(SET CMP0057 NEW)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(scenes
  "demo.png|demo --out ${WORK}/demo.png"
  "demo3d.png|demo3d --out ${WORK}/demo3d.png"
  "gallery|gallery --out ${WORK}/gallery")
foreach(scene ${scenes})
  string(REPLACE "|" ";" parts "${scene}")
  list(GET parts 1 command)
  separate_arguments(command UNIX_COMMAND "${command}")
  execute_process(COMMAND ${KELHOST} ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(JOIN " " shown ${command})
    message(FATAL_ERROR "kelhost ${shown}: status ${rc}:\n${out}${err}")
  endif()
endforeach()

# The pictures either side has: a page new in the gallery has no reference yet, and a page the
# gallery no longer draws leaves a reference behind; both fail until approved.
file(GLOB_RECURSE fresh RELATIVE ${WORK} ${WORK}/*.png)
file(GLOB_RECURSE stored RELATIVE ${REFERENCE} ${REFERENCE}/*.png)
set(names ${fresh} ${stored})
list(FILTER names EXCLUDE REGEX "\\.diff\\.png$")
list(REMOVE_DUPLICATES names)
list(SORT names)

if(APPROVE)
  foreach(name ${stored})
    if(NOT name IN_LIST fresh)
      file(REMOVE ${REFERENCE}/${name})
      message(STATUS "removed ${REFERENCE}/${name}")
    endif()
  endforeach()
  foreach(name ${fresh})
    get_filename_component(folder ${REFERENCE}/${name} DIRECTORY)
    file(COPY ${WORK}/${name} DESTINATION ${folder})
  endforeach()
  list(LENGTH fresh count)
  message(STATUS "${count} reference pictures in ${REFERENCE} now show what this build draws")
  return()
endif()

# What differs is printed as it stands (one line a picture, unwrapped), then the way to approve it.
execute_process(COMMAND ${COMPARE} ${REFERENCE} ${WORK} ${names} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The pictures above differ from ${REFERENCE}. When the change is meant, "
    "approve them with `cmake --build ${BUILD} --target approve_reference_scenes` "
    "and commit tests/reference with the change.")
endif()
