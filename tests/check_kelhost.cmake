# kelhost as a user meets it: each command's answers, its help, and clear errors with a non-zero
# status for what it cannot do. Arguments: KELHOST (the program), WORK (a scratch folder),
# VERSION (the build's major.minor), PLATFORM (a library that is not the module).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures "")

# Runs kelhost with the arguments after `pattern`; its status must be `status` and its output
# (standard output and error together) must match `pattern`. Leaves standard output in `output`.
function(expect status pattern)
  execute_process(COMMAND ${KELHOST} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${status}" OR NOT "${out}${err}" MATCHES "${pattern}")
    string(JOIN " " shown ${ARGN})
    set(failures "${failures}\nkelhost ${shown}: status ${rc} (wanted ${status}), output:\n${out}${err}" PARENT_SCOPE)
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

string(REPLACE "." "\\." version "${VERSION}")
# What a fresh renderer answers, and the version the module reports.
expect(0 "version: ${version}\nbuilt for: ${version}\n.*renderer name: OpenGL\n.*target mode: 3\n" info)
expect(0 "\nnarrow strings: code page 1252\n" info)
set(ENV{KELWIN_ACP} UTF-8)
expect(0 "\nnarrow strings: code page 65001\n" info)
unset(ENV{KELWIN_ACP})
# Without a driver to open, the failure says what EGL lacked.
set(ENV{__EGL_VENDOR_LIBRARY_FILENAMES} /nonexistent/vendor.json)
expect(1 "kelhost demo: the renderer could not create its OpenGL context: EGL opened no display" demo --out ${WORK}/no-egl.png)
unset(ENV{__EGL_VENDOR_LIBRARY_FILENAMES})
expect(0 "^usage: kelhost COMMAND.*\n  demo .*\n  gallery .*\n  info " --help)
expect(2 "^usage: kelhost COMMAND" )
expect(2 "kelhost: unknown command 'draw'" draw)
foreach(command info demo gallery)
  expect(0 "^usage: kelhost ${command} .*options:\n.*--module .*--help" ${command} --help)
endforeach()
expect(1 "kelhost info: cannot open the module /nonexistent/libkelrenderogl2.so: " info --module /nonexistent/libkelrenderogl2.so)
expect(1 "kelhost info: ${PLATFORM} is not the renderer module: it lacks the export ControlFactoryX" info --module ${PLATFORM})
expect(2 "kelhost info: unknown option '--verbose'\nusage: kelhost info " info --verbose)
expect(2 "kelhost demo: --out FILE.png is required" demo)
expect(2 "kelhost demo: --out needs a value" demo --out)
foreach(size 0x10 10x0 -5x10 10x 10 x10 8193x10 12ax10 10x10x10 99999999999x1)
  expect(2 "kelhost demo: --size takes WIDTHxHEIGHT, each from 1 to 8192, not '${size}'" demo --out ${WORK}/bad.png --size ${size})
endforeach()
expect(1 "kelhost demo: cannot write /nonexistent/demo.png" demo --out /nonexistent/demo.png --size 20x20)
expect(2 "kelhost gallery: --out DIR is required" gallery)
file(WRITE ${WORK}/a-file "")
expect(1 "kelhost gallery: ${WORK}/a-file is not a folder" gallery --out ${WORK}/a-file)

# The demo renders its frame and writes the picture; the gallery a page per family and the sheet.
expect(0 "kelhost demo: wrote ${WORK}/demo.png \\(200x120\\)" demo --out ${WORK}/demo.png --size 200x120)
expect(0 "kelhost demo: wrote ${WORK}/demo_stats.png \\(200x120\\)" demo --stats --out ${WORK}/demo_stats.png --size 200x120)
expect(2 "kelhost demo: unknown option '--stat'" demo --stat --out ${WORK}/demo.png)
expect(0 "wrote ${WORK}/gallery/pens\\.png \\([1-9][0-9]* pixels drawn\\)\n.*wrote ${WORK}/gallery/contact_sheet.png" gallery --out ${WORK}/gallery)
# Every page drew something on its white ground.
if(output MATCHES "\\(0 pixels drawn\\)")
  set(failures "${failures}\na gallery page drew nothing:\n${output}")
endif()
foreach(picture demo.png gallery/pens.png gallery/rectangles.png gallery/gradients.png gallery/polygons.png
    gallery/curves.png gallery/contact_sheet.png)
  if(NOT EXISTS ${WORK}/${picture})
    set(failures "${failures}\n${picture} was not written")
  else()
    file(READ ${WORK}/${picture} signature LIMIT 8 HEX)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
      set(failures "${failures}\n${picture} is no PNG file")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
