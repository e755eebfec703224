# kelhost demo3d as a user meets it: the scene is written as a PNG file and the picked centre is
# on the scene; a camera without direction and a malformed point are errors with status 2.
# Arguments: KELHOST (the program), WORK (a scratch folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures "")

function(expect status pattern)
  execute_process(COMMAND ${KELHOST} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${status}" OR NOT "${out}${err}" MATCHES "${pattern}")
    string(JOIN " " shown ${ARGN})
    set(failures "${failures}\nkelhost ${shown}: status ${rc} (wanted ${status}), output:\n${out}${err}" PARENT_SCOPE)
  endif()
endfunction()

expect(0 "window centre shows the scene point \\(.*\\)\nkelhost demo3d: wrote ${WORK}/scene.png \\(160x100\\)"
  demo3d --out ${WORK}/scene.png --size 160x100 --eye 6,-8,5 --target 0,0,0)
expect(0 "window centre shows nothing of the scene" demo3d --out ${WORK}/sky.png --size 40x40 --eye 0,-20,5 --target 0,-40,8)
expect(2 "kelhost demo3d: the camera has no direction" demo3d --out ${WORK}/x.png --eye 0,0,9 --target 0,0,1)
expect(2 "kelhost demo3d: the camera has no direction" demo3d --out ${WORK}/x.png --eye 1,1,1 --target 1,1,1)
foreach(point "1,2" "1,2,3,4" "a,b,c" "1,nan,2" "1,inf,2")
  expect(2 "kelhost demo3d: --eye needs three numbers X,Y,Z" demo3d --out ${WORK}/x.png --eye ${point})
endforeach()
expect(2 "kelhost demo3d: --target needs three numbers" demo3d --out ${WORK}/x.png --target 1)
expect(2 "kelhost demo3d: --out FILE.png is required" demo3d)
foreach(picture scene.png sky.png)
  file(READ ${WORK}/${picture} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    set(failures "${failures}\n${picture} is no PNG file")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
